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

int ContainerRank(const QByteArray &container) {
    return container == "mp4" ? 0 : container == "webm" ? 1 : 2;
}

QString HeightName(int height) {
    return height > 0 ? QString::number(height) + QLatin1Char('p') : QStringLiteral("Medium");
}

// The video of the answer: the answer itself, or a playlist's first entry
// that has formats.
QJsonObject VideoOf(const QJsonObject &info) {
    if (info.contains(QLatin1String("formats")))
        return info;
    for (const QJsonValue &entry : info.value(QLatin1String("entries")).toArray())
        if (entry.toObject().contains(QLatin1String("formats")))
            return entry.toObject();
    return info;
}

struct Group {
    int height;
    QByteArray ext;
    std::optional<YtdlpStream> whole;   // picture and sound
    std::optional<YtdlpStream> picture; // picture only
};

QList<YtdlpQuality> SoundOnly(const QList<YtdlpStream> &streams) {
    QList<YtdlpQuality> list;
    for (auto it = streams.rbegin(); it != streams.rend(); ++it) {
        const bool seen = std::any_of(list.begin(), list.end(), [&](const YtdlpQuality &q) {
            return q.container == it->ext;
        });
        if (!seen)
            list.append({QStringLiteral("Audio - ") + ContainerName(it->ext), it->ext, *it, {}});
    }
    return list;
}

} // namespace

QByteArray YtdlpQuality::formatSpec() const {
    return audio ? video.formatId + '+' + audio->formatId : video.formatId;
}

QString ContainerName(const QByteArray &ext) {
    if (ext == "webm")
        return QStringLiteral("WebM");
    return QString::fromLatin1(ext.toUpper());
}

QByteArray YtdlpTitle(const QJsonObject &info) {
    const QJsonValue title = info.value(QLatin1String("title"));
    if (!title.isString())
        return PageTitle({});
    // The page cleaning percent-decodes; a "%" of the title must stay itself.
    QByteArray text = title.toString().toUtf8().replace("%", "%25");
    return PageTitle("<title>" + text + "</title>");
}

YtdlpMedia ReadYtdlpMedia(const QJsonObject &answer) {
    const QJsonObject info = VideoOf(answer);
    YtdlpMedia media;
    media.title = YtdlpTitle(info);

    QList<YtdlpStream> sounds;
    QHash<QByteArray, YtdlpStream> bestSound; // per container family
    QList<Group> groups;
    for (const QJsonValue &value : info.value(QLatin1String("formats")).toArray()) {
        const std::optional<YtdlpStream> s = ReadYtdlpStream(value.toObject());
        if (!s)
            continue;
        if (!s->video) {
            sounds.append(*s);
            bestSound.insert(Family(s->ext), *s);
            media.bestAudio = *s;
            continue;
        }
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Group &g) {
            return g.height == s->height && g.ext == s->ext;
        });
        if (group == groups.end())
            group = groups.insert(groups.end(), Group{s->height, s->ext, {}, {}});
        (s->audio ? group->whole : group->picture) = *s;
    }

    for (const Group &g : groups) {
        const QByteArray family = Family(g.ext);
        const auto sound = bestSound.constFind(family);
        std::optional<YtdlpQuality> pair;
        if (g.picture && sound != bestSound.cend())
            pair =
                YtdlpQuality{HeightName(g.height) + QStringLiteral(" - ") + ContainerName(family),
                             family, *g.picture, *sound};
        std::optional<YtdlpQuality> whole;
        if (g.whole)
            whole =
                YtdlpQuality{HeightName(g.height) + QStringLiteral(" - ") + ContainerName(g.ext),
                             g.ext,
                             *g.whole,
                             {}};
        // Our own transfer is much faster than yt-dlp's: a pair it can fetch
        // beats a whole stream that only yt-dlp can.
        const bool pairIsOwn = pair && ForOwnTransfer(pair->video) && ForOwnTransfer(*pair->audio);
        if (whole && (ForOwnTransfer(whole->video) || !pairIsOwn))
            media.qualities.append(*whole);
        else if (pair)
            media.qualities.append(*pair);
    }
    if (groups.isEmpty())
        media.qualities = SoundOnly(sounds);

    std::stable_sort(media.qualities.begin(), media.qualities.end(),
                     [](const YtdlpQuality &a, const YtdlpQuality &b) {
                         const int ha = a.video.height > 0 ? a.video.height : -1;
                         const int hb = b.video.height > 0 ? b.video.height : -1;
                         if (ha != hb)
                             return ha > hb;
                         return ContainerRank(Family(a.container)) <
                                ContainerRank(Family(b.container));
                     });
    if (media.qualities.size() > MaxQualities)
        media.qualities.resize(MaxQualities);
    return media;
}
