/*
 * Supplies the fixed pages, the HLS master playlist and the file names of the demo pages that
 * carry no stream map, and picks the Content-Type for a file name. No function keeps state, so
 * each can be called in any order. The labels, titles and clip names repeat by hand what the
 * markup beside them says; nothing derives one from the other, so an edit to a page must be
 * carried over to its lists.
 */
#include "otherpages.h"

QString DemoHtml5Path() {
    return QStringLiteral("/html5");
}

// Must stay equal to the file in the page's first source element, or the page would ask for a file
// of another name.
QString DemoHtml5Clip() {
    return QStringLiteral("clip360.mp4");
}

QString DemoHtml5Poster() {
    return QStringLiteral("poster.jpg");
}

QByteArray DemoHtml5Page() {
    // res and label are not standard, but common on such pages; yt-dlp reads
    // the height from them.
    return R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<title>Tavrix Demo HTML5 Video</title></head><body>
<h1>Tavrix demo HTML5 page</h1>
<p>A plain video element with three source files, as many sites serve video.
Tavrix reads it through yt-dlp.</p>
<video controls width="640" height="360" poster="/media/poster.jpg">
<source src="/media/clip360.mp4" type='video/mp4; codecs="avc1.42E01E, mp4a.40.2"' res="360" label="360p">
<source src="/media/clip.mp4" type='video/mp4; codecs="avc1.42E01E, mp4a.40.2"' res="240" label="240p">
<source src="/media/clip.webm" type='video/webm; codecs="vp8, vorbis"' res="240" label="240p WebM">
</video>
</body></html>
)";
}

// One label for each source element, in page order. The height and the container make up the text:
// res 360 with video/mp4 stands here as "360p - MP4".
QStringList DemoHtml5Labels() {
    return {QStringLiteral("360p - MP4"), QStringLiteral("240p - MP4"),
            QStringLiteral("240p - WebM")};
}

QString DemoHtml5Title() {
    return QStringLiteral("Tavrix Demo HTML5 Video");
}

QString DemoHlsPath() {
    return QStringLiteral("/hls");
}

QByteArray DemoHlsPage() {
    return R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<title>Tavrix Demo HLS Stream</title></head><body>
<h1>Tavrix demo HLS page</h1>
<p>A video element whose source is an HLS playlist. Tavrix reads it through
yt-dlp, which also downloads it.</p>
<video controls src="/media/hls/master.m3u8"></video>
</body></html>
)";
}

// These names are also the folder parts of the addresses in the master playlist, so both must
// change together.
QStringList DemoHlsVariants() {
    return {QStringLiteral("v360"), QStringLiteral("v240")};
}

// The variant addresses are relative to the playlist's own: from /media/hls/master.m3u8,
// v360/index.m3u8 leads to /media/hls/v360/index.m3u8. Each EXT-X-STREAM-INF line describes the
// address right after it, so the two lines must stay a pair. #EXTM3U has to be the very first
// line, which is why the raw string opens without a line break.
QByteArray DemoHlsMaster() {
    return R"(#EXTM3U
#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360,CODECS="avc1.64001e,mp4a.40.2"
v360/index.m3u8
#EXT-X-STREAM-INF:BANDWIDTH=400000,RESOLUTION=320x240,CODECS="avc1.64000d,mp4a.40.2"
v240/index.m3u8
)";
}

QString DemoSeveralPath() {
    return QStringLiteral("/several");
}

QString DemoSeveralTitle() {
    return QStringLiteral("Tavrix Demo Several Videos");
}

QStringList DemoSeveralClips() {
    return {QStringLiteral("clip.mp4"), QStringLiteral("clip.webm"), QStringLiteral("clip.3gp")};
}

QByteArray DemoSeveralPage() {
    return R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<title>Tavrix Demo Several Videos</title></head><body>
<h1>Tavrix demo page with several videos</h1>
<p>Three video elements, as a page of clips or a playlist shows them. Tavrix
reads it through yt-dlp and can queue all of them.</p>
<video controls><source src="/media/clip.mp4" type="video/mp4"></video>
<video controls><source src="/media/clip.webm" type="video/webm"></video>
<video controls><source src="/media/clip.3gp" type="video/3gpp"></video>
</body></html>
)";
}

QByteArray MediaType(const QString &name) {
    // Each suffix includes its dot, so a name that merely ends in the letters "mp4" does not
    // match. No suffix is the ending of another, so the order of the rows does not matter.
    static const struct {
        const char *suffix;
        const char *type;
    } Types[] = {
        {".mp4", "video/mp4"},   {".webm", "video/webm"},
        {".flv", "video/x-flv"}, {".3gp", "video/3gpp"},
        {".ts", "video/mp2t"},   {".m3u8", "application/vnd.apple.mpegurl"},
        {".jpg", "image/jpeg"},  {".mkv", "video/x-matroska"},
        {".vtt", "text/vtt"},
    };
    // Case is ignored: CLIP.MP4 gives video/mp4 just as clip.mp4 does. A name with an unlisted
    // extension, or none, falls through to the general binary type.
    for (const auto &t : Types)
        if (name.endsWith(QLatin1String(t.suffix), Qt::CaseInsensitive))
            return t.type;
    return "application/octet-stream";
}
