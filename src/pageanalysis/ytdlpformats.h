#pragma once

#include "core/quality.h"
#include "pageanalysis/ytdlpstream.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// One entry of the quality list: a stream with picture and sound, or a
// picture-only stream and a sound-only stream that are merged after download.
// Its Quality part is what the check lists ("1080p - MP4", "1080p60 HDR -
// WebM", "Medium - WebM", ...), its container the downloaded result's
// ("mp4", "webm", "mkv", ...); the streams are what a download of it fetches.
struct YtdlpQuality : Quality {
    YtdlpStream video;                // the whole stream, or the picture of a pair
    std::optional<YtdlpStream> audio; // the sound of a pair

    // The selection for yt-dlp's -f: "ID", or "VIDEO+AUDIO" for a pair.
    QByteArray formatSpec() const;
};

// The quality of a whole stream, or of a pair when audio is given, into container.
YtdlpQuality MakeYtdlpQuality(const YtdlpStream &video, const std::optional<YtdlpStream> &audio,
                              const QByteArray &container);

// What the page analysis by yt-dlp offers for one video.
struct YtdlpMedia {
    QByteArray title;                     // cleaned for use as a file name
    QList<YtdlpQuality> qualities;        // best first, at most MaxQualities
    std::optional<YtdlpStream> bestAudio; // the best sound-only stream, for "Audio only "
    // The formats left out for their addresses: id and cause.
    QList<QPair<QString, QString>> refused;
};

constexpr int MaxQualities = 15;

// Reads one video of yt-dlp's answer. Its formats, or, for an answer of one
// address (an og:video page, a direct media address), the answer's own url,
// ext and format_id as its one format.
//
// One entry per height (the shorter side, so a portrait 1080x1920 video is
// "1080p"), frame rate above 30, dynamic range, codec and container: the best
// stream with picture and sound, else the best picture-only stream with the
// best sound-only stream of its container family (MP4 with M4A, WebM with
// WebM), else with the best sound of another family, merged into MKV. A pair
// our own transfer fetches goes before a whole stream that only yt-dlp can
// fetch. yt-dlp lists formats worst first, so of equals the later one is the
// better.
//
// Labels keep the style "1080p - MP4" and add what tells two entries apart: a
// frame rate above 30 ("1080p60 - MP4"), "HDR", and the codec when one height
// and container come in two codecs ("1080p AV1 - MP4"). Ordered best height
// first (unknown heights, "Medium", last), and at one height what plays
// everywhere first: H.264 in MP4, VP9 in WebM, other SDR, AV1, HDR. Of more
// than MaxQualities entries, the second and later ones of a height go first
// (lowest heights first), then whole heights from the bottom.
//
// A video with sound only lists its sound-only streams, one per container.
// A format naming an address that is not http or https is never offered.
YtdlpMedia ReadYtdlpMedia(const QJsonObject &video);

// The format objects of one video: its list, or the video itself when yt-dlp
// answered with one address (its url, ext and format_id, "0" when it has none).
QJsonArray YtdlpFormats(const QJsonObject &video);

// One video of a page or playlist that holds several.
struct YtdlpEntry {
    QString title; // as yt-dlp gives it, empty when it gives none
    QString url;   // its own address, when yt-dlp gives one
    bool complete; // its formats are in the answer; otherwise yt-dlp must read url
    QJsonObject info;
    // What yt-dlp names the video: "extractor:id" when it gives both, else
    // its address; what a queued item finds it again by, wherever it moved.
    QString key;
    bool list = false; // itself a list (a playlist of a playlist)
};

// The videos of a playlist answer, in order; empty for an answer of one video.
QList<YtdlpEntry> ReadYtdlpEntries(const QJsonObject &answer);
// An entry's key (YtdlpEntry::key); url is its address as ReadYtdlpEntries took it.
QString YtdlpEntryKey(const QJsonObject &entry, const QString &url);

// The title through the same cleaning as a page's <title>; "No title" when
// the answer has none.
QByteArray YtdlpTitle(const QJsonObject &info);
