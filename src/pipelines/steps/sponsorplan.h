#pragma once

#include "core/chapter.h"
#include "core/extraschoice.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// One part of a video that viewers marked (SponsorBlock's segments), in
// seconds from the start; merged segments keep every category they held.
struct SponsorSegment {
    double start = 0;
    double end = 0;
    QStringList categories;

    friend bool operator==(const SponsorSegment &, const SponsorSegment &) = default;
};
using SponsorSegments = QList<SponsorSegment>;

// What the sponsor step found for a download, filled before any step after
// it starts: the steps that place times (the converter's cut, the chapters,
// the split) read it.
struct SponsorFinding {
    SponsorChoice::Mode mode = SponsorChoice::Mode::Off;
    SponsorSegments segments;    // merged, in order, inside the duration; empty: nothing to do
    double duration = 0;         // the video's, as yt-dlp read it
    bool cutByConverter = false; // the conversion cuts them (exact), not the sponsor step

    bool cuts() const { return mode == SponsorChoice::Mode::Cut && !segments.isEmpty(); }
    bool marks() const { return mode == SponsorChoice::Mode::Mark && !segments.isEmpty(); }
};

// The id the API knows a video by: a YouTube video's id (yt-dlp's
// extractor "youtube", an id of 11 letters, digits, '-' or '_'); empty for
// any other site.
QString SponsorVideoId(const QJsonObject &info);

// The privacy-preserving lookup: {api}/api/skipSegments/{the first four
// hex digits of the id's SHA-256}?categories=[...]. The answer lists every
// video whose hash starts so; ReadSponsorAnswer picks ours.
QUrl SponsorLookupUrl(const QString &api, const QString &videoId, const QStringList &categories);

struct SponsorAnswer {
    SponsorSegments segments; // valid, merged, in order
    int dropped = 0;          // segments of our video left out as not valid
    QString error;            // the answer as a whole is not one the API gives
};

// Reads the API's answer strictly: a list of {videoID, segments: [{segment:
// [start, end], category, actionType, videoDuration}]}; only our video's
// segments count, only skip segments of the asked categories, start before
// end, inside the duration (an end past it by less than a second is cut at
// it), made on a video of the same duration (within two seconds) when the
// segment names one. Overlapping or touching segments are merged.
SponsorAnswer ReadSponsorAnswer(const QByteArray &body, const QString &videoId,
                                const QStringList &categories, double duration);

// The segments' title as a chapter shows it: "Sponsor", "Intro, Outro".
QString SponsorTitle(const SponsorSegment &segment);

// Where a time of the whole video lands once the segments are cut out.
double TimeAfterCut(double seconds, const SponsorSegments &segments);
// The chapters once the segments are cut out: moved, shortened, those
// inside a segment gone.
ChapterList ChaptersAfterCut(const ChapterList &chapters, const SponsorSegments &segments);
// The segments as chapters of their own among the video's (a chapter
// across a segment is split around it; no chapters: untitled ones fill the
// gaps up to duration).
ChapterList ChaptersWithSegments(const ChapterList &chapters, const SponsorSegments &segments,
                                 double duration);
// A result's chapters from the whole video's: the section's part, with the
// segments marked or cut as the finding says (none: only the section).
ChapterList ResultChapters(const ChapterList &chapters, const std::optional<Section> &section,
                           const SponsorFinding *finding);

// The parts kept: the section (or the whole video) without the segments;
// the last part's end is -1 when it runs to the end of the file.
QList<Section> KeptSpans(const SponsorSegments &segments, const std::optional<Section> &section);

// The converter's arguments that keep only the spans, exact to the frame
// and sample: a filter graph of trims joined by concat, then the picture's
// and the sound's own filters when not empty (a row's -vf, -af), mapped as
// the output's streams (picture when hasVideo, sound when hasAudio).
QStringList SpanFilterArguments(const QList<Section> &spans, bool hasVideo, bool hasAudio,
                                const QString &videoFilter = {}, const QString &audioFilter = {});

// ffmpeg's concat list (ffconcat) of the spans of one file, with inpoint
// and outpoint: a cut at the key frames, nothing encoded again.
QByteArray SpanConcatList(const QString &file, const QList<Section> &spans);
