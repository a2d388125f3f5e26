#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// Where a quality's bytes come from.
enum class QualitySource {
    StreamMap,   // one stream of a watch page's stream map
    YtdlpFormat, // one format of yt-dlp's answer, picture and sound (or sound only)
    YtdlpPair,   // a picture-only and a sound-only format, merged after download
};

// The families of picture codec a label can name.
enum class VideoCodec { Unknown, H264, Vp8, Vp9, Hevc, Av1, Other };

// The family of a codec as yt-dlp names it ("avc1.640028" is H.264).
VideoCodec CodecOf(const QByteArray &vcodec);
// "H.264", "VP9", "AV1", ...; empty for Unknown and Other.
QString CodecName(VideoCodec codec);

// One entry of a checked page's quality list, as the check found it.
struct Quality {
    QualitySource source = QualitySource::StreamMap;
    // The stream map's format number ("22"), or yt-dlp's selection ("18",
    // "137+140" for a pair).
    QString id;
    // A stream-map format's own name ("WebM 1080", "Mobile Low Quality");
    // empty for yt-dlp's, whose label is made from what follows.
    QString name;
    QByteArray container;  // lower case: "mp4", "webm", "mkv", "flv", "3gp", "m4a"
    int height = 0;        // the shorter side; 0 when unknown or not named
    int fps = 0;           // 0 when unknown
    QByteArray videoCodec; // as yt-dlp names it; empty when unknown or none
    QByteArray audioCodec;
    bool hdr = false;
    bool audioOnly = false;
    // The label names the codec: the list holds this height and container in
    // another codec as well, and this one is not the container's usual one.
    bool codecNamed = false;
    // The address of its stream (of a pair, the picture's), and the headers
    // to send with it. Both expire: a saved queue keeps neither.
    QByteArray url;
    HeaderList headers;

    // "1080p - MP4", "1080p60 HDR - WebM", "WebM 360p - WebM", "Audio - M4A".
    QString label() const;
    // The extension the downloaded file is named with, the label's word
    // after " - ": "WebM" for webm, otherwise the container in capitals
    // ("MP4", "3GP", "M4A").
    QString extension() const;

    bool operator==(const Quality &) const = default;
};

QStringList QualityLabels(const QList<Quality> &qualities);

// What a download asks for: a quality a check listed (the window's choice),
// else what was typed for one (tavrix-cli's --quality: a label, "720p", an
// index; an older saved queue's label); neither: the first the page lists.
struct QualityWish {
    std::optional<Quality> quality;
    QString text;

    bool isEmpty() const { return !quality && text.isEmpty(); }
    // The label, else the text.
    QString shown() const { return quality ? quality->label() : text; }
    bool operator==(const QualityWish &) const = default;
};
