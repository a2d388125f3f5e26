#include "media/audiotagwriter.h"

#include <QFile>
#include <QFileInfo>

#include <taglib/fileref.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/tpropertymap.h>

namespace {

TagLib::String text(const QString &value) {
    return TagLib::String(value.toStdString(), TagLib::String::UTF8);
}

void put(TagLib::PropertyMap &map, const char *key, const QString &value) {
    if (!value.isEmpty())
        map.replace(key, TagLib::StringList(text(value)));
}

} // namespace

bool CarriesTags(const QString &extension) {
    static const QStringList tagged{QStringLiteral(".mp3"), QStringLiteral(".flac"),
                                    QStringLiteral(".ogg"), QStringLiteral(".opus"),
                                    QStringLiteral(".m4a")};
    return tagged.contains(extension.toLower());
}

QString WriteAudioTags(const QString &path, const AudioTags &tags,
                       const std::optional<ReplayGainValues> &replayGain) {
    TagLib::FileRef file(QFile::encodeName(path).constData(), false);
    if (file.isNull() || !file.file()->isValid())
        return QStringLiteral("cannot read the tags of ") + path;
    TagLib::PropertyMap map = file.file()->properties();
    put(map, "TITLE", tags.title);
    put(map, "ARTIST", tags.artist);
    put(map, "DATE", tags.date);
    put(map, "COMMENT", tags.comment);
    // The customary text form: "-6.48 dB" and a six-decimal peak.
    const QString gain = replayGain
                             ? QString::number(replayGain->gainDb, 'f', 2) + QStringLiteral(" dB")
                             : QString();
    const QString peak = replayGain ? QString::number(replayGain->peak, 'f', 6) : QString();
    // M4A keeps them in iTunes' freeform atoms, which its property map does not name.
    auto *mp4 = dynamic_cast<TagLib::MP4::File *>(file.file());
    if (!mp4) {
        put(map, "REPLAYGAIN_TRACK_GAIN", gain);
        put(map, "REPLAYGAIN_TRACK_PEAK", peak);
    }
    const TagLib::PropertyMap refused = file.file()->setProperties(map);
    if (!refused.isEmpty())
        return QStringLiteral("the tags ") +
               QString::fromStdString(refused.toString().to8Bit(true)).trimmed() +
               QStringLiteral(" cannot be written to ") + QFileInfo(path).fileName();
    if (mp4 && replayGain) {
        mp4->tag()->setItem("----:com.apple.iTunes:replaygain_track_gain",
                            TagLib::StringList(text(gain)));
        mp4->tag()->setItem("----:com.apple.iTunes:replaygain_track_peak",
                            TagLib::StringList(text(peak)));
    }
    if (!file.save())
        return QStringLiteral("cannot write the tags of ") + path;
    return {};
}
