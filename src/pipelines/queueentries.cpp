/*
 * Turns a typed selection into the indexes of a list's videos, makes a queue item for one listed
 * video out of the list's own item, and compares the choices of two items. The functions keep no
 * state between calls.
 */
#include "pipelines/queueentries.h"

#include "pageanalysis/ytdlpstream.h"

#include <QRegularExpression>
#include <QUrl>

#include <set>

std::optional<QList<int>> SelectEntries(const QString &selection, int count) {
    QList<int> all;
    for (int i = 0; i < count; ++i)
        all.append(i);
    if (selection.trimmed().isEmpty())
        return all;
    // At most nine digits, so toInt cannot overflow. An empty piece, as in "1,,2", does not match
    // and rejects the whole selection.
    static const QRegularExpression part(
        QStringLiteral("^\\s*(\\d{1,9})\\s*(?:-\\s*(\\d{1,9}))?\\s*$"));
    // The set sorts and drops repeats: "3,1-2,2" gives 0, 1, 2.
    std::set<int> chosen;
    for (const QString &piece : selection.split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = part.match(piece);
        if (!m.hasMatch())
            return std::nullopt;
        const int from = m.captured(1).toInt();
        const int to = m.captured(2).isEmpty() ? from : m.captured(2).toInt();
        if (from < 1 || to < from)
            return std::nullopt;
        // Cut at count: with 6 videos "4-99" gives 3, 4, 5, while "9" gives an empty list, not a
        // refusal.
        for (int n = from; n <= qMin(to, count); ++n)
            chosen.insert(n - 1);
    }
    return QList<int>(chosen.begin(), chosen.end());
}

QueueItem ListedVideo(const QueueItem &list, const YtdlpEntry &listed, int entry) {
    // Starts as a full copy, so a field not reset below is inherited from the list.
    QueueItem video = list;
    video.id = 0;
    // The videos of a list nested in another are found in that list's place.
    video.pageUrl = list.videoUrl.isEmpty() ? list.pageUrl : list.videoUrl;
    video.entry = entry;
    video.videoKey = listed.key;
    // A list that names itself as an entry is not read again at that address.
    video.videoUrl =
        !listed.complete && IsWebAddress(QUrl(listed.url)) && listed.url != video.pageUrl
            ? listed.url
            : QString();
    video.title.clear();
    video.listedTitle = listed.title;
    video.depth = list.depth + 1;
    // Nested lists keep the outermost id: videos of list 7, and of a list inside it, all carry 7.
    video.fromList = list.fromList > 0 ? list.fromList : list.id;
    video.wholePage = false;
    video.entries.clear();
    video.state = ItemState::Waiting;
    video.percent = 0;
    video.path.clear();
    video.cause.clear();
    video.partialBytes = 0;
    return video;
}

// Compares the choices alone; items of different videos can match.
bool SameChoices(const QueueItem &a, const QueueItem &b) {
    return a.kind == b.kind && a.row == b.row && a.folder == b.folder && a.quality == b.quality &&
           a.normalize == b.normalize;
}
