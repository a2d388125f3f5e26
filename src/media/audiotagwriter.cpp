/*
 * Writes tags into existing audio files through TagLib, returning an empty string on success and
 * otherwise a message. Each writer opens the file, builds a property map, sets it whole and saves;
 * refused properties end the call before saving, so the file stays as it was. WriteAudioTags
 * builds its map afresh from the few keys kept() allows, while the gain and album writers change
 * the map the file already has. It therefore has to run before WriteAlbumTags, or the album artist
 * would be dropped again. Gains in MP4 files bypass the map and go straight into atoms.
 */
#include "media/audiotagwriter.h"

#include "media/loudnessmeter.h"

#include <QFile>
#include <QFileInfo>

#include <taglib/fileref.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tpropertymap.h>

#include <algorithm>
#include <cmath>

namespace {

// Opus gains are relative to EBU R128's reference (RFC 7845).
constexpr double kR128Reference = -23.0;
// The start of a freeform atom's name; the key follows it, as in
// "----:com.apple.iTunes:replaygain_track_gain".
const char *const kMp4Freeform = "----:com.apple.iTunes:";

TagLib::String text(const QString &value) {
    return TagLib::String(value.toStdString(), TagLib::String::UTF8);
}

// An empty value leaves the entry in the map alone instead of clearing it. In WriteAudioTags an
// empty title thus keeps the file's own.
void put(TagLib::PropertyMap &map, const char *key, const QString &value) {
    if (!value.isEmpty())
        map.replace(key, TagLib::StringList(text(value)));
}

bool isGainKey(const TagLib::String &key) {
    return key.startsWith("REPLAYGAIN_") || key.startsWith("R128_");
}

// CHAPTERnn and CHAPTERnnNAME: the chapters a Vorbis comment carries,
// written before the tags are.
bool isChapterKey(const TagLib::String &key) {
    const std::string k = key.upper().to8Bit();
    if (k.rfind("CHAPTER", 0) != 0)
        return false;
    // Drops the 7 letters of "CHAPTER". "CHAPTER01NAME" leaves "01NAME", then "01", and passes;
    // "CHAPTERNAME" leaves "NAME", which is not longer than the suffix, so it stays and fails the
    // digit test.
    std::string rest = k.substr(7);
    if (rest.size() > 4 && rest.compare(rest.size() - 4, 4, "NAME") == 0)
        rest.resize(rest.size() - 4);
    return !rest.empty() &&
           std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What of a file's own tags may stay beside ours.
bool kept(const TagLib::String &key) {
    // COMMENT is absent, so an old comment goes even when no new one is given. ALBUMARTIST is
    // absent as well.
    static const char *const names[] = {"TITLE", "ARTIST", "ALBUM", "DATE", "TRACKNUMBER"};
    return isGainKey(key) || isChapterKey(key) ||
           std::any_of(std::begin(names), std::end(names),
                       [&key](const char *name) { return key == TagLib::String(name); });
}

// The false skips reading the audio properties, since only tags are needed here. The FileRef owns
// the file, so pointers taken from it are good only while this object lives.
struct Opened {
    explicit Opened(const QString &path) : ref(QFile::encodeName(path).constData(), false) {}
    bool valid() const { return !ref.isNull() && ref.file()->isValid(); }
    TagLib::FileRef ref;
};

// The argument is what setProperties() returned: the entries this file's format could not store.
QString refusedText(const TagLib::PropertyMap &refused, const QString &path) {
    return QStringLiteral("the tags ") +
           QString::fromStdString(refused.toString().to8Bit(true)).trimmed() +
           QStringLiteral(" cannot be written to ") + QFileInfo(path).fileName();
}

// An MP3 keeps its ID3v2 tag alone; the other kinds save as they are.
bool save(TagLib::File *file) {
    // StripOthers removes ID3v1 and APE tags, which could otherwise go on showing old values
    // beside the new ones.
    if (auto *mp3 = dynamic_cast<TagLib::MPEG::File *>(file))
        return mp3->save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers);
    return file->save();
}

} // namespace

// The extension includes its dot and may be in any case: ".MP3" matches, "mp3" does not.
bool CarriesTags(const QString &extension) {
    static const QStringList tagged{QStringLiteral(".mp3"), QStringLiteral(".flac"),
                                    QStringLiteral(".ogg"), QStringLiteral(".opus"),
                                    QStringLiteral(".m4a")};
    return tagged.contains(extension.toLower());
}

QString WriteAudioTags(const QString &path, const AudioTags &tags) {
    Opened file(path);
    if (!file.valid())
        return QStringLiteral("cannot read the tags of ") + path;
    TagLib::File *base = file.ref.file();
    if (auto *mp3 = dynamic_cast<TagLib::MPEG::File *>(base))
        mp3->ID3v2Tag(true); // what ID3v1 or APE held is read through it all the same
    TagLib::PropertyMap map;
    const TagLib::PropertyMap before = base->properties();
    // Whatever is not copied here is lost, because setProperties() replaces the properties as a
    // whole.
    for (auto it = before.begin(); it != before.end(); ++it)
        if (kept(it->first))
            map.insert(it->first, it->second);
    put(map, "TITLE", tags.title);
    put(map, "ARTIST", tags.artist);
    put(map, "DATE", tags.date);
    put(map, "COMMENT", tags.comment);
    auto *mp4 = dynamic_cast<TagLib::MP4::File *>(base);
    if (dynamic_cast<TagLib::MPEG::File *>(base))
        put(map, "AUDIOSOURCEWEBPAGE", tags.comment); // WOAS
    const TagLib::PropertyMap refused = base->setProperties(map);
    if (!refused.isEmpty())
        return refusedText(refused, path);
    if (mp4) {
        // Walks a copy of the items, as removeItem() changes the tag's own map during the loop.
        TagLib::MP4::Tag *tag = mp4->tag();
        // Atoms its property map does not name, the freeform gain atoms aside.
        const TagLib::MP4::ItemMap items = tag->itemMap();
        for (auto it = items.begin(); it != items.end(); ++it) {
            const TagLib::String key = it->first;
            // The key's case varies between programs, so the part after the prefix is compared in
            // upper case. Gain atoms stay; other "----" atoms are removed.
            const bool gain =
                key.startsWith(kMp4Freeform) &&
                key.substr(TagLib::String(kMp4Freeform).size()).upper().startsWith("REPLAYGAIN_");
            if (key.startsWith("----") && !gain)
                tag->removeItem(key);
        }
        if (!tags.comment.isEmpty())
            tag->setItem("purl", TagLib::StringList(text(tags.comment)));
    }
    if (!save(base))
        return QStringLiteral("cannot write the tags of ") + path;
    return {};
}

namespace {

// The gain tags of one scope ("TRACK" or "ALBUM"), as WriteReplayGain says.
QString writeGain(const QString &path, const ReplayGainValues &values, const std::string &scope) {
    Opened file(path);
    if (!file.valid())
        return QStringLiteral("cannot read the tags of ") + path;
    TagLib::File *base = file.ref.file();
    // The customary text form: "-6.48 dB" and a six-decimal peak.
    const QString gain = QString::number(values.gainDb, 'f', 2) + QStringLiteral(" dB");
    const QString peak = QString::number(values.peak, 'f', 6);
    const QString reference =
        QString::number(kReplayGainReference, 'f', 2) + QStringLiteral(" LUFS");
    // For "TRACK" this gives "REPLAYGAIN_TRACK" for property maps and "replaygain_track" for MP4
    // atoms.
    const std::string upper = "REPLAYGAIN_" + scope;
    std::string lower = upper;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(base)) {
        // M4A keeps them in iTunes' freeform atoms, which its property map does not name.
        TagLib::MP4::Tag *tag = mp4->tag();
        const auto atom = [tag](const std::string &name, const QString &value) {
            tag->setItem(TagLib::String(kMp4Freeform) + TagLib::String(name),
                         TagLib::StringList(text(value)));
        };
        // setItem() replaces an atom of the same name, so measuring again leaves no duplicates.
        // The other scope's gain and peak are not touched.
        atom(lower + "_gain", gain);
        atom(lower + "_peak", peak);
        atom("replaygain_reference_loudness", reference);
        return save(base) ? QString() : QStringLiteral("cannot write the tags of ") + path;
    }
    TagLib::PropertyMap map = base->properties();
    if (dynamic_cast<TagLib::Ogg::Opus::File *>(base)) {
        // The same loudness, said as the gain to R128's reference, in 1/256 dB.
        const double toReference = values.gainDb + kR128Reference - kReplayGainReference;
        // The tag holds a signed 16-bit number, so the value is clamped to that range, about -128
        // to +128 dB, before rounding.
        const long r128 = std::lround(std::clamp(toReference * 256.0, -32768.0, 32767.0));
        // ReplayGain entries of this scope would compete with the R128 gain, so they go. The peak
        // has no R128 counterpart here and is not stored.
        for (const std::string &key :
             {upper + "_GAIN", upper + "_PEAK", std::string("REPLAYGAIN_REFERENCE_LOUDNESS")})
            map.erase(TagLib::String(key));
        map.replace(TagLib::String("R128_" + scope + "_GAIN"),
                    TagLib::StringList(text(QString::number(r128))));
    } else {
        put(map, (upper + "_GAIN").c_str(), gain);
        put(map, (upper + "_PEAK").c_str(), peak);
        put(map, "REPLAYGAIN_REFERENCE_LOUDNESS", reference);
    }
    const TagLib::PropertyMap refused = base->setProperties(map);
    if (!refused.isEmpty())
        return refusedText(refused, path);
    return save(base) ? QString() : QStringLiteral("cannot write the tags of ") + path;
}

} // namespace

// Writes the track scope only; album values already in the file remain, apart from the shared
// reference loudness.
QString WriteReplayGain(const QString &path, const ReplayGainValues &values) {
    return writeGain(path, values, "TRACK");
}

QString WriteAlbumGain(const QString &path, const ReplayGainValues &values) {
    return writeGain(path, values, "ALBUM");
}

// Empty names and a track number of 0 leave the file's own values in place.
QString WriteAlbumTags(const QString &path, const AlbumTags &tags) {
    Opened file(path);
    if (!file.valid())
        return QStringLiteral("cannot read the tags of ") + path;
    TagLib::File *base = file.ref.file();
    TagLib::PropertyMap map = base->properties();
    put(map, "ALBUM", tags.album);
    put(map, "ALBUMARTIST", tags.albumArtist);
    // Track 3 of 12 is written as "3/12", number and total in a single property.
    if (tags.track > 0)
        put(map, "TRACKNUMBER", QStringLiteral("%1/%2").arg(tags.track).arg(tags.total));
    const TagLib::PropertyMap refused = base->setProperties(map);
    if (!refused.isEmpty())
        return refusedText(refused, path);
    return save(base) ? QString() : QStringLiteral("cannot write the tags of ") + path;
}
