/*
 * Works out, without any input or output of its own, what sponsor segments do to a video's times.
 * One part builds the lookup URL and turns the JSON answer into sorted, merged segments; the other
 * takes those segments and derives chapters, the spans to keep and ffmpeg's arguments or concat
 * list from them. The time functions rely on the order and the lack of overlap that merged()
 * gives, so segments from elsewhere must pass through it first.
 */
#include "pipelines/steps/sponsorplan.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace {

// A segment shorter than this, or a piece of a chapter left beside one, is
// no part of its own.
constexpr double kTiny = 0.05;
// More than any video carries: an answer with more is no answer of the API.
constexpr qsizetype kMostSegments = 2000;

// Six decimals in fixed notation: 12345.678 gives 12345.678000, where the default format would
// round it to 12345.7.
QString number(double seconds) {
    return QString::number(seconds, 'f', 6);
}

bool finite(const QJsonValue &value) {
    return value.isDouble() && std::isfinite(value.toDouble());
}

// The pieces of [start, end) outside every segment.
QList<Section> outside(double start, double end, const SponsorSegments &segments) {
    // from is the end of what has been dealt with so far, which works only for segments in order.
    // For [0, 100) with segments 10-20 and 60-99.97 the pieces are 0-10 and 20-60; the last 0.03
    // seconds are below kTiny and are left out.
    QList<Section> pieces;
    double from = start;
    for (const SponsorSegment &segment : segments) {
        if (segment.end <= from || segment.start >= end)
            continue;
        if (segment.start - from > kTiny)
            pieces.append({from, segment.start});
        from = std::max(from, segment.end);
    }
    // An end of HUGE_VAL keeps this difference infinite, so the open piece is added. A segment
    // that runs past end makes it negative, and nothing is added.
    if (end - from > kTiny)
        pieces.append({from, end});
    return pieces;
}

SponsorSegments merged(SponsorSegments segments) {
    std::sort(segments.begin(), segments.end(),
              [](const SponsorSegment &a, const SponsorSegment &b) { return a.start < b.start; });
    SponsorSegments out;
    for (const SponsorSegment &segment : std::as_const(segments)) {
        if (!out.isEmpty() && segment.start <= out.last().end + 0.001) {
            SponsorSegment &last = out.last();
            last.end = std::max(last.end, segment.end);
            for (const QString &category : segment.categories)
                if (!last.categories.contains(category))
                    last.categories << category;
        } else
            out.append(segment);
    }
    return out;
}

} // namespace

// Either field may name the site, in any case. An empty return means there is nothing to look up,
// and MakeSponsorStep then makes no step.
QString SponsorVideoId(const QJsonObject &info) {
    static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
    const QString extractor = info.value(QLatin1String("extractor")).toString().toLower();
    const QString key = info.value(QLatin1String("extractor_key")).toString().toLower();
    const QString video = info.value(QLatin1String("id")).toString();
    if ((extractor == QLatin1String("youtube") || key == QLatin1String("youtube")) &&
        id.match(video).hasMatch())
        return video;
    return {};
}

QUrl SponsorLookupUrl(const QString &api, const QString &videoId, const QStringList &categories) {
    const QByteArray hash =
        QCryptographicHash::hash(videoId.toUtf8(), QCryptographicHash::Sha256).toHex();
    // Slashes at the end of the base would double the one that begins the path.
    QString base = api;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url(base + QStringLiteral("/api/skipSegments/") + QString::fromLatin1(hash.left(4)));
    QUrlQuery query;
    // The list travels as one compact JSON array, such as ["sponsor","intro"], not as a repeated
    // parameter.
    query.addQueryItem(
        QStringLiteral("categories"),
        QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(categories)).toJson(QJsonDocument::Compact)));
    query.addQueryItem(QStringLiteral("actionTypes"), QStringLiteral("[\"skip\"]"));
    url.setQuery(query);
    return url;
}

// An error speaks for the answer as a whole and leaves segments empty. No error and no segments
// means that nothing usable is listed for this video, which is an ordinary outcome.
SponsorAnswer ReadSponsorAnswer(const QByteArray &body, const QString &videoId,
                                const QStringList &categories, double duration) {
    SponsorAnswer answer;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        answer.error = QStringLiteral("the answer is not a list of videos");
        return answer;
    }
    SponsorSegments found;
    for (const QJsonValue &entry : document.array()) {
        const QJsonObject video = entry.toObject();
        if (video.value(QLatin1String("videoID")).toString() != videoId)
            continue;
        const QJsonValue list = video.value(QLatin1String("segments"));
        if (!list.isArray()) {
            answer.error = QStringLiteral("the video's entry holds no list of segments");
            return answer;
        }
        for (const QJsonValue &value : list.toArray()) {
            // Kept and dropped segments both count, so a flood of bad entries is stopped as well.
            // Segments of another action do not raise the count.
            if (found.size() + answer.dropped >= kMostSegments) {
                answer.error =
                    QStringLiteral("the answer lists more than %1 segments").arg(kMostSegments);
                return answer;
            }
            const QJsonObject item = value.toObject();
            const QString action = item.value(QLatin1String("actionType")).toString();
            // A segment that names no action passes as one to skip.
            if (!action.isEmpty() && action != QLatin1String("skip"))
                continue; // a part to mute or a label of the whole video: no segment to skip
            const QJsonArray times = item.value(QLatin1String("segment")).toArray();
            const QString category = item.value(QLatin1String("category")).toString();
            const QJsonValue made = item.value(QLatin1String("videoDuration"));
            const bool valid = times.size() == 2 && finite(times[0]) && finite(times[1]) &&
                               categories.contains(category) &&
                               (made.isUndefined() || made.isNull() || finite(made));
            double start = valid ? times[0].toDouble() : 0;
            double end = valid ? std::min(times[1].toDouble(), duration) : 0;
            const double madeOn = valid && finite(made) ? made.toDouble() : 0;
            // With a duration of 100, a segment 90-100.6 is kept as 90-100, while 90-101.5 is
            // dropped as it ends more than a second late. 99.98-100.5 is dropped because only 0.02
            // seconds are left once its end is cut, and reversed times fail the same test. A
            // segment made on 103 seconds is dropped; a videoDuration of 0 is not compared.
            if (!valid || start < 0 || times[1].toDouble() > duration + 1 || end - start < kTiny ||
                (madeOn > 0 && std::abs(madeOn - duration) > 2)) {
                ++answer.dropped;
                continue;
            }
            found.append({start, end, {category}});
        }
    }
    // Merged only now, so that a dropped segment cannot stretch a valid one.
    answer.segments = merged(found);
    return answer;
}

QString SponsorTitle(const SponsorSegment &segment) {
    QStringList titles;
    for (const QString &category : segment.categories)
        titles << SponsorCategoryTitle(category);
    return titles.join(QStringLiteral(", "));
}

// Subtracts the part of each segment that lies before the time. With segments 10-20 and 40-50,
// second 45 loses 10 and 5 and lands at 30, while second 15, inside a cut, lands at 10, where the
// cut begins. Overlapping segments would be subtracted twice.
double TimeAfterCut(double seconds, const SponsorSegments &segments) {
    double removed = 0;
    for (const SponsorSegment &segment : segments)
        removed += std::max(0.0, std::min(seconds, segment.end) - segment.start);
    return seconds - removed;
}

ChapterList ChaptersAfterCut(const ChapterList &chapters, const SponsorSegments &segments) {
    ChapterList out;
    for (Chapter chapter : chapters) {
        // With a segment 10-20, a chapter 12-18 goes, and one of 15-30 becomes 10-20. A chapter
        // with no more than kTiny left on either side of the segments counts as gone too.
        if (outside(chapter.start, chapter.end, segments).isEmpty())
            continue; // wholly inside what goes
        chapter.start = TimeAfterCut(chapter.start, segments);
        chapter.end = TimeAfterCut(chapter.end, segments);
        out.append(chapter);
    }
    return out;
}

ChapterList ChaptersWithSegments(const ChapterList &chapters, const SponsorSegments &segments,
                                 double duration) {
    // Without chapters one untitled chapter covers the whole video and is split like any other:
    // duration 100 and a sponsor segment 20-30 give untitled 0-20, Sponsor 20-30 and untitled
    // 30-100.
    ChapterList base = chapters;
    if (base.isEmpty())
        base.append({0, duration, QString()});
    ChapterList out;
    for (const Chapter &chapter : std::as_const(base))
        for (const Section &piece : outside(chapter.start, chapter.end, segments))
            out.append({piece.start, piece.end, chapter.title});
    for (const SponsorSegment &segment : segments)
        out.append({segment.start, segment.end, SponsorTitle(segment)});
    std::stable_sort(out.begin(), out.end(),
                     [](const Chapter &a, const Chapter &b) { return a.start < b.start; });
    return out;
}

ChapterList ResultChapters(const ChapterList &chapters, const std::optional<Section> &section,
                           const SponsorFinding *finding) {
    // Marking works on the whole video's times, so the section is applied last. Cutting takes
    // chapters and segments through the section first, so that TimeAfterCut compares times on the
    // same clock. A finding whose segments were cleared neither marks nor cuts, and only the
    // section counts.
    if (finding && finding->marks())
        return ChaptersInSection(
            ChaptersWithSegments(chapters, finding->segments, finding->duration), section);
    if (finding && finding->cuts())
        return ChaptersAfterCut(ChaptersInSection(chapters, section),
                                ChaptersInSection(finding->segments, section));
    return ChaptersInSection(chapters, section);
}

// HUGE_VAL stands for the open end while the pieces are worked out and becomes -1 at the end. A
// section from 5 to the end with a segment 10-20 gives 5-10 and 20 to -1. The list is empty when
// segments cover a whole closed section, so callers must check for that.
QList<Section> KeptSpans(const SponsorSegments &segments, const std::optional<Section> &section) {
    const double start = section ? section->start : 0;
    const double end = section && !section->toEnd() ? section->end : HUGE_VAL;
    QList<Section> spans = outside(start, end, segments);
    if (!spans.isEmpty() && spans.last().end == HUGE_VAL)
        spans.last().end = -1;
    return spans;
}

QStringList SpanFilterArguments(const QList<Section> &spans, bool hasVideo, bool hasAudio,
                                const QString &videoFilter, const QString &audioFilter) {
    QStringList graph;
    QString inputs;
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const Section &span = spans.at(i);
        // trim keeps the source's timestamps, so each piece is set back to 0 by setpts or asetpts
        // before it is joined. A span to the end simply names no end.
        const QString bounds =
            QStringLiteral("start=") + number(span.start) +
            (span.toEnd() ? QString() : QStringLiteral(":end=") + number(span.end));
        const QString n = QString::number(i);
        if (hasVideo) {
            graph << QStringLiteral("[0:v:0]trim=") + bounds +
                         QStringLiteral(",setpts=PTS-STARTPTS[v") + n + QLatin1Char(']');
            inputs += QStringLiteral("[v") + n + QLatin1Char(']');
        }
        if (hasAudio) {
            graph << QStringLiteral("[0:a:0]atrim=") + bounds +
                         QStringLiteral(",asetpts=PTS-STARTPTS[a") + n + QLatin1Char(']');
            inputs += QStringLiteral("[a") + n + QLatin1Char(']');
        }
    }
    // concat wants its inputs span by span, picture before sound, as the loop has gathered them:
    // two spans with both streams give [v0][a0][v1][a1]concat=n=2:v=1:a=1[vc][ac].
    graph << inputs +
                 QStringLiteral("concat=n=%1:v=%2:a=%3")
                     .arg(spans.size())
                     .arg(hasVideo ? 1 : 0)
                     .arg(hasAudio ? 1 : 0) +
                 (hasVideo ? QStringLiteral("[vc]") : QString()) +
                 (hasAudio ? QStringLiteral("[ac]") : QString());
    // null and anull pass a stream through unchanged, so the labels [v] and [a] exist for -map
    // with or without a filter.
    if (hasVideo)
        graph << QStringLiteral("[vc]") +
                     (videoFilter.isEmpty() ? QStringLiteral("null") : videoFilter) +
                     QStringLiteral("[v]");
    if (hasAudio)
        graph << QStringLiteral("[ac]") +
                     (audioFilter.isEmpty() ? QStringLiteral("anull") : audioFilter) +
                     QStringLiteral("[a]");
    QStringList args{QStringLiteral("-filter_complex"), graph.join(QLatin1Char(';'))};
    if (hasVideo)
        args << QStringLiteral("-map") << QStringLiteral("[v]");
    if (hasAudio)
        args << QStringLiteral("-map") << QStringLiteral("[a]");
    return args;
}

QByteArray SpanConcatList(const QString &file, const QList<Section> &spans) {
    // No escape works inside the list's single quotes, so the quote is closed, an escaped one
    // written and the quote opened again: it's.mp4 becomes 'it'\''s.mp4'.
    QByteArray quoted = file.toUtf8();
    quoted.replace('\'', "'\\''");
    QByteArray list = "ffconcat version 1.0\n";
    // The same file is listed once per span. Spans 0-10 and 20 to the end give two entries, the
    // second without an outpoint, so it is read to its end.
    for (const Section &span : spans) {
        list += "file '" + quoted + "'\ninpoint " + number(span.start).toLatin1() + '\n';
        if (!span.toEnd())
            list += "outpoint " + number(span.end).toLatin1() + '\n';
    }
    return list;
}
