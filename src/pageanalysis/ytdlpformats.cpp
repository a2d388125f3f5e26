#include "pageanalysis/ytdlpformats.h"

#include "pageanalysis/title.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>

namespace {

// Containers whose picture and sound streams merge by copy.
QByteArray Family(const QByteArray &ext) {
    if (ext == "mp4" || ext == "m4a" || ext == "m4v")
        return "mp4";
    if (ext == "webm" || ext == "weba")
        return "webm";
    return ext;
}

// The height a label names: the shorter side, so portrait videos are named
// like their landscape twins.
int Side(const YtdlpStream &s) {
    return s.width > 0 && s.height > 0 ? qMin(s.width, s.height) : s.height;
}

// Frame rates up to 30 are not named.
int ShownFps(const YtdlpStream &s) {
    return s.fps > 30 ? s.fps : 0;
}

// What plays everywhere first: H.264 in MP4, VP9 in WebM, other SDR, AV1, HDR.
int PlayRank(const YtdlpStream &picture, const QByteArray &container) {
    if (picture.hdr)
        return 4;
    const VideoCodec codec = CodecOf(picture.vcodec);
    if (codec == VideoCodec::Av1)
        return 3;
    if (container == "mp4" && (codec == VideoCodec::H264 || codec == VideoCodec::Unknown))
        return 0;
    if (container == "webm" && codec != VideoCodec::Hevc && codec != VideoCodec::Other)
        return 1;
    return 2;
}

// One picture kind: the streams a label stands for.
struct Group {
    int side;
    int fps;
    bool hdr;
    VideoCodec codec;
    QByteArray ext;
    std::optional<YtdlpStream> whole;   // picture and sound
    std::optional<YtdlpStream> picture; // picture only

    bool holds(const YtdlpStream &s) const {
        return side == Side(s) && fps == ShownFps(s) && hdr == s.hdr &&
               codec == CodecOf(s.vcodec) && ext == s.ext;
    }
};

struct Candidate {
    YtdlpQuality quality;
    int side;
    int fps;
    bool hdr;
    VideoCodec codec;
    int rank;
};

QList<YtdlpQuality> SoundOnly(const QList<YtdlpStream> &streams) {
    QList<YtdlpQuality> list;
    for (auto it = streams.rbegin(); it != streams.rend(); ++it) {
        const bool seen = std::any_of(list.begin(), list.end(), [&](const YtdlpQuality &q) {
            return q.container == it->ext;
        });
        if (!seen)
            list.append(MakeYtdlpQuality(*it, std::nullopt, it->ext));
    }
    return list;
}

} // namespace

QJsonArray YtdlpFormats(const QJsonObject &video) {
    if (video.contains(QLatin1String("formats")))
        return video.value(QLatin1String("formats")).toArray();
    if (!video.value(QLatin1String("url")).isString())
        return {};
    QJsonObject single = video;
    if (!single.value(QLatin1String("format_id")).isString())
        single.insert(QLatin1String("format_id"), QStringLiteral("0"));
    return {single};
}

namespace {

// The codec a container's label implies when it names none.
bool UsualCodec(const QByteArray &container, VideoCodec codec) {
    if (container == "mp4")
        return codec == VideoCodec::H264;
    if (container == "webm")
        return codec == VideoCodec::Vp9 || codec == VideoCodec::Vp8;
    return false;
}

// Labels say what tells two entries apart, and nothing more. Of one height
// and container in two codecs, the usual one (H.264 in MP4, VP9 in WebM)
// stays unnamed.
void Name(QList<Candidate> &list) {
    for (Candidate &c : list) {
        const QByteArray container = c.quality.container;
        const bool twoCodecs = std::any_of(list.begin(), list.end(), [&](const Candidate &o) {
            return o.side == c.side && o.quality.container == container && o.codec != c.codec;
        });
        c.quality.codecNamed = twoCodecs && !UsualCodec(container, c.codec);
    }
}

// Of more than MaxQualities, the near-duplicates (the later entries of a
// height) go first, from the lowest height up; then whole heights.
void Trim(QList<Candidate> &list) {
    for (qsizetype i = list.size() - 1; i > 0 && list.size() > MaxQualities; --i)
        if (list.at(i).side == list.at(i - 1).side)
            list.removeAt(i);
    if (list.size() > MaxQualities)
        list.resize(MaxQualities);
}

} // namespace

QByteArray YtdlpQuality::formatSpec() const {
    return audio ? video.formatId + '+' + audio->formatId : video.formatId;
}

YtdlpQuality MakeYtdlpQuality(const YtdlpStream &video, const std::optional<YtdlpStream> &audio,
                              const QByteArray &container) {
    YtdlpQuality q;
    q.video = video;
    q.audio = audio;
    q.source = audio ? QualitySource::YtdlpPair : QualitySource::YtdlpFormat;
    q.id = QString::fromUtf8(q.formatSpec());
    q.container = container;
    q.audioOnly = !video.video;
    q.height = q.audioOnly ? 0 : Side(video);
    q.fps = q.audioOnly ? 0 : video.fps;
    q.hdr = video.hdr;
    q.videoCodec = video.video ? video.vcodec : QByteArray();
    q.audioCodec = audio ? audio->acodec : video.acodec;
    q.url = video.url;
    q.headers = video.headers;
    return q;
}

QByteArray YtdlpTitle(const QJsonObject &info) {
    const QJsonValue title = info.value(QLatin1String("title"));
    if (!title.isString())
        return PageTitle({});
    // The page cleaning percent-decodes; a "%" of the title must stay itself.
    QByteArray text = title.toString().toUtf8().replace("%", "%25");
    return PageTitle("<title>" + text + "</title>");
}

YtdlpMedia ReadYtdlpMedia(const QJsonObject &info) {
    YtdlpMedia media;
    media.title = YtdlpTitle(info);

    QList<YtdlpStream> sounds;
    std::optional<YtdlpStream> anySound;      // the best sound of any family
    QHash<QByteArray, YtdlpStream> bestSound; // per container family
    QList<Group> groups;
    for (const QJsonValue &value : YtdlpFormats(info)) {
        const QJsonObject format = value.toObject();
        if (const QString cause = AddressRefusal(format); !cause.isEmpty()) {
            QString id = format.value(QLatin1String("format_id")).toString().left(128);
            id.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
            media.refused.append({id, cause});
            continue;
        }
        const std::optional<YtdlpStream> s = ReadYtdlpStream(format);
        if (!s)
            continue;
        if (!s->video) {
            sounds.append(*s);
            bestSound.insert(Family(s->ext), *s);
            anySound = *s;
            media.bestAudio = *s;
            continue;
        }
        auto group =
            std::find_if(groups.begin(), groups.end(), [&](const Group &g) { return g.holds(*s); });
        if (group == groups.end())
            group = groups.insert(
                groups.end(),
                Group{Side(*s), ShownFps(*s), s->hdr, CodecOf(s->vcodec), s->ext, {}, {}});
        (s->audio ? group->whole : group->picture) = *s;
    }

    QList<Candidate> list;
    for (const Group &g : groups) {
        const QByteArray family = Family(g.ext);
        std::optional<YtdlpQuality> pair;
        if (g.picture) {
            // Of another family, yt-dlp's way: both go into Matroska.
            if (const auto sound = bestSound.constFind(family); sound != bestSound.cend())
                pair = MakeYtdlpQuality(*g.picture, *sound, family);
            else if (anySound)
                pair = MakeYtdlpQuality(*g.picture, *anySound, "mkv");
        }
        std::optional<YtdlpQuality> whole;
        if (g.whole)
            whole = MakeYtdlpQuality(*g.whole, std::nullopt, g.ext);
        // Our own transfer is much faster than yt-dlp's: a pair it can fetch
        // beats a whole stream that only yt-dlp can.
        const bool pairIsOwn = pair && ForOwnTransfer(pair->video) && ForOwnTransfer(*pair->audio);
        const YtdlpQuality *chosen = nullptr;
        if (whole && (ForOwnTransfer(whole->video) || !pairIsOwn))
            chosen = &*whole;
        else if (pair)
            chosen = &*pair;
        if (chosen)
            list.append({*chosen, g.side, g.fps, g.hdr, g.codec,
                         PlayRank(chosen->video, Family(chosen->container))});
    }

    std::stable_sort(list.begin(), list.end(), [](const Candidate &a, const Candidate &b) {
        const int sa = a.side > 0 ? a.side : -1;
        const int sb = b.side > 0 ? b.side : -1;
        if (sa != sb)
            return sa > sb;
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.fps > b.fps;
    });
    Name(list);
    // Two entries under one label would be one choice twice: the first stays.
    QList<Candidate> distinct;
    for (const Candidate &c : list)
        if (std::none_of(distinct.begin(), distinct.end(), [&](const Candidate &d) {
                return d.quality.label() == c.quality.label();
            }))
            distinct.append(c);
    Trim(distinct);
    for (const Candidate &c : distinct)
        media.qualities.append(c.quality);
    if (groups.isEmpty())
        media.qualities = SoundOnly(sounds);
    return media;
}

QList<YtdlpEntry> ReadYtdlpEntries(const QJsonObject &answer) {
    QList<YtdlpEntry> entries;
    if (!answer.contains(QLatin1String("entries")))
        return entries;
    // What the list says of itself, in each of its videos as a newer yt-dlp
    // writes it (a flat list's entries lack it): the album its videos make.
    QJsonObject list;
    list.insert(QLatin1String("playlist_title"), answer.value(QLatin1String("title")));
    for (const char *key : {"uploader", "channel"})
        if (answer.value(QLatin1String(key)).isString()) {
            list.insert(QLatin1String("playlist_uploader"), answer.value(QLatin1String(key)));
            break;
        }
    for (const char *key : {"thumbnails", "thumbnail"})
        if (answer.contains(QLatin1String(key)))
            list.insert(QLatin1String("playlist_") + QLatin1String(key),
                        answer.value(QLatin1String(key)));
    for (const QJsonValue &value : answer.value(QLatin1String("entries")).toArray()) {
        QJsonObject entry = value.toObject();
        if (entry.isEmpty())
            continue; // yt-dlp writes null for an entry it could not read
        for (auto it = list.constBegin(); it != list.constEnd(); ++it)
            if (entry.value(it.key()).isNull() || entry.value(it.key()).isUndefined())
                entry.insert(it.key(), it.value());
        const QString type = entry.value(QLatin1String("_type")).toString();
        // A flat entry (--flat-playlist) names a page yt-dlp has not read yet.
        const bool flat = type == QLatin1String("url") ||
                          type == QLatin1String("url_transparent") ||
                          type == QLatin1String("playlist");
        QString url = entry.value(QLatin1String("webpage_url")).toString();
        if (url.isEmpty() || flat)
            url = entry.value(QLatin1String("url")).toString();
        const bool complete = !flat && (entry.contains(QLatin1String("formats")) ||
                                        entry.value(QLatin1String("url")).isString());
        entries.append({entry.value(QLatin1String("title")).toString(), url, complete, entry,
                        YtdlpEntryKey(entry, url), type == QLatin1String("playlist")});
    }
    return entries;
}

QString YtdlpEntryKey(const QJsonObject &entry, const QString &url) {
    // A flat entry names its extractor ie_key, a read one extractor_key.
    QString extractor = entry.value(QLatin1String("ie_key")).toString();
    if (extractor.isEmpty())
        extractor = entry.value(QLatin1String("extractor_key")).toString();
    if (extractor.isEmpty())
        extractor = entry.value(QLatin1String("extractor")).toString();
    const QJsonValue id = entry.value(QLatin1String("id"));
    const QString idText = id.isDouble() ? QString::number(qint64(id.toDouble())) : id.toString();
    if (!extractor.isEmpty() && !idText.isEmpty())
        return extractor.toLower() + QLatin1Char(':') + idText;
    return url;
}
