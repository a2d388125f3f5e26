/*
 * Turns the JSON description of a video into subtitle, caption and chapter lists, and words those
 * lists for the log. ReadVideoExtras runs both language tables through one reader and hands the
 * video's duration to the chapter reader, which needs it to close a last chapter without an end.
 * Missing or wrongly typed JSON reads as empty, so it gives empty lists and no error. Entries that
 * fail a check are left out one by one, without discarding the rest.
 */
#include "pageanalysis/videoextras.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

bool isWebAddress(const QString &text) {
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// "live_chat" fits the pattern but is a chat replay that yt-dlp lists among the subtitles, so it
// is excluded by name.
bool safeCode(const QString &code) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,35}$"));
    return pattern.match(code).hasMatch() && code != QLatin1String("live_chat");
}

QList<SubtitleLanguage> readLanguages(const QJsonObject &byCode) {
    QList<SubtitleLanguage> languages;
    for (auto it = byCode.begin(); it != byCode.end(); ++it) {
        if (!safeCode(it.key()))
            continue;
        SubtitleLanguage language{it.key(), {}, {}};
        for (const QJsonValue &value : it.value().toArray()) {
            const QJsonObject file = value.toObject();
            const QString url = file.value(QLatin1String("url")).toString();
            const QByteArray ext = file.value(QLatin1String("ext")).toString().toLower().toLatin1();
            if (!isWebAddress(url) || ext.isEmpty())
                continue;
            // The first usable file that has a name gives the language its name; files refused
            // above do not count.
            if (language.name.isEmpty())
                language.name = file.value(QLatin1String("name")).toString().left(100);
            language.files.append({ext, url});
        }
        // A language whose files were all refused is left out, so each one returned has at least
        // one file.
        if (!language.files.isEmpty())
            languages.append(std::move(language));
    }
    return languages;
}

// A time in seconds, or NaN when the value is none.
double seconds(const QJsonValue &value) {
    return value.isDouble() ? value.toDouble() : std::nan("");
}

ChapterList readChapters(const QJsonArray &list, double duration) {
    ChapterList chapters;
    for (const QJsonValue &value : list) {
        const QJsonObject item = value.toObject();
        Chapter chapter;
        chapter.start = seconds(item.value(QLatin1String("start_time")));
        chapter.end = seconds(item.value(QLatin1String("end_time")));
        chapter.title = item.value(QLatin1String("title")).toString().left(500);
        // A NaN start must go before the sort, because it would break the ordering the comparison
        // has to provide.
        if (std::isfinite(chapter.start) && chapter.start >= 0)
            chapters.append(chapter);
    }
    std::stable_sort(chapters.begin(), chapters.end(),
                     [](const Chapter &a, const Chapter &b) { return a.start < b.start; });
    // Needs the sorted order, since a missing end is taken from the next chapter's start. Starts
    // 0, 60, 60 without ends and a duration of 100 give the ends 60, 60, 100; the second chapter
    // is then empty and is removed below.
    for (qsizetype i = 0; i < chapters.size(); ++i)
        if (std::isnan(chapters[i].end))
            chapters[i].end = i + 1 < chapters.size() ? chapters.at(i + 1).start : duration;
    // Also removes a last chapter that has no end of its own when the duration is missing, as its
    // end is still NaN.
    chapters.removeIf([](const Chapter &chapter) {
        return !std::isfinite(chapter.end) || chapter.end <= chapter.start;
    });
    return chapters;
}

} // namespace

VideoExtras ReadVideoExtras(const QJsonObject &video) {
    VideoExtras extras;
    extras.subtitles = readLanguages(video.value(QLatin1String("subtitles")).toObject());
    extras.captions = readLanguages(video.value(QLatin1String("automatic_captions")).toObject());
    extras.chapters = readChapters(video.value(QLatin1String("chapters")).toArray(),
                                   seconds(video.value(QLatin1String("duration"))));
    return extras;
}

QString LanguageCodes(const QList<SubtitleLanguage> &languages) {
    QStringList codes;
    for (const SubtitleLanguage &language : languages)
        codes << language.code;
    return codes.join(QStringLiteral(", "));
}

QStringList ExtrasLogLines(const VideoExtras &extras) {
    // A big site offers automatic captions in a hundred languages.
    constexpr qsizetype kCodesLogged = 40;
    // Takes the list by value because it shortens it; the caller's list stays whole. The surplus
    // is counted before the cut: 100 languages give 40 codes and " and 60 more".
    const auto codes = [](QList<SubtitleLanguage> languages) {
        const qsizetype more = languages.size() - kCodesLogged;
        if (more > 0)
            languages.resize(kCodesLogged);
        return LanguageCodes(languages) +
               (more > 0 ? QStringLiteral(" and %1 more").arg(more) : QString());
    };
    // An empty list adds no line, so a video without extras gives an empty result.
    QStringList lines;
    if (!extras.subtitles.isEmpty())
        lines << QStringLiteral("Subtitles offered: ") + codes(extras.subtitles);
    if (!extras.captions.isEmpty())
        lines << QStringLiteral("Automatic captions offered: ") + codes(extras.captions);
    if (!extras.chapters.isEmpty())
        lines << QStringLiteral("Chapters: %1").arg(extras.chapters.size());
    return lines;
}
