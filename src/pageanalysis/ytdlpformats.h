#pragma once

#include "pageanalysis/ytdlpstream.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One entry of the quality list: a stream with picture and sound, or a
// picture-only stream and a sound-only stream of a compatible container that
// are merged after download.
struct YtdlpQuality {
    QString label;                    // "1080p - MP4", "Medium - WebM", ...
    QByteArray container;             // extension of the downloaded result: "mp4", "webm", ...
    YtdlpStream video;                // the whole stream, or the picture of a pair
    std::optional<YtdlpStream> audio; // the sound of a pair

    // The selection for yt-dlp's -f: "ID", or "VIDEO+AUDIO" for a pair.
    QByteArray formatSpec() const;
};

// What the page analysis by yt-dlp offers.
struct YtdlpMedia {
    QByteArray title;                     // cleaned for use as a file name
    QList<YtdlpQuality> qualities;        // best first, at most MaxQualities
    std::optional<YtdlpStream> bestAudio; // the best sound-only stream, for "Audio only "
};

constexpr int MaxQualities = 15;

// Reads yt-dlp's --dump-single-json answer. Per height and container one
// entry: the best stream with picture and sound, else the best picture-only
// stream with the best sound-only stream of its container family (MP4 with
// M4A, WebM with WebM); but a pair our own transfer fetches goes before a
// whole stream that only yt-dlp can fetch. Ordered by height, highest first, MP4 before WebM
// before other containers at one height, unknown heights ("Medium") last.
// yt-dlp lists formats worst first, so of equals the later one is the better.
// A page with sound only lists its sound-only streams, one per container.
// For a playlist, the first entry that has formats.
YtdlpMedia ReadYtdlpMedia(const QJsonObject &info);

// The label's container word: "MP4", "WebM", "3GP", otherwise the extension
// in capitals.
QString ContainerName(const QByteArray &ext);

// The title through the same cleaning as a page's <title>; "No title" when
// the answer has none.
QByteArray YtdlpTitle(const QJsonObject &info);
