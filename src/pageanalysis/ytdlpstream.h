#pragma once

#include "core/quality.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QUrl>

#include <optional>

// One format of yt-dlp's answer, with what a download of it needs and what
// its label tells apart.
struct YtdlpStream {
    QByteArray formatId; // UTF-8, any script; see SafeForSelection before -f
    QByteArray url;
    QByteArray protocol; // "https", "m3u8_native", "http_dash_segments", ...
    QByteArray ext;      // lower case letters and digits only
    int height = 0;      // 0 when unknown
    int width = 0;       // 0 when unknown
    int fps = 0;         // rounded; 0 when unknown
    bool hdr = false;    // a dynamic range other than SDR
    QByteArray vcodec;   // lower case; empty when unknown or absent
    QByteArray acodec;
    bool video = true; // what it carries; a codec yt-dlp does not know counts
    bool audio = true;
    qint64 size = -1; // bytes, exact or approximate; -1 when unknown
    // The largest byte range one request may ask for (yt-dlp's
    // http_chunk_size: sites throttle larger ranges); 0 for no limit.
    qint64 chunkSize = 0;
    HeaderList headers; // with the format's cookies as one Cookie header
};

// The format object as a stream; nothing for one that cannot be offered: no
// usable id or extension, neither picture nor sound (storyboards), DRM, or an
// address that is not http or https (AddressRefusal).
// Header lines that could split a request are dropped, and so are the
// headers our own transfer sets itself.
std::optional<YtdlpStream> ReadYtdlpStream(const QJsonObject &format);

// True for an http or https address with a host: the only kind yt-dlp,
// ffmpeg or our transfer is handed.
bool IsWebAddress(const QUrl &url);

// Why the format must not reach yt-dlp, ffmpeg or our transfer: yt-dlp and
// ffmpeg read file://, ftp://, data: and more, so an answer naming a local
// file would deliver it as the download. Every address the format names is
// looked at: url, manifest_url, fragment_base_url, the key's hls_aes.uri, and
// of each fragment its url or its path joined to fragment_base_url. Empty
// when each of them is an http or https address with a host.
QString AddressRefusal(const QJsonObject &format);

// True when the id can go to yt-dlp's -f as it is: nothing its format
// selection reads as an operator or a filter ("/+,[]()*?<>=!", spaces, a
// leading "-") or as a selector of its own ("best", "bv*", "mp4", ...), and
// nothing yt-dlp itself rewrites when it loads the JSON.
bool SafeForSelection(const QByteArray &formatId);

// True when our own transfer fetches it: an http or https format with an
// http or https address. Every other protocol is left to yt-dlp.
bool ForOwnTransfer(const YtdlpStream &stream);

// The headers to send with a request for target: the stream's own headers
// when target has the stream's scheme, host and port, none otherwise (a
// redirect elsewhere gets no cookie or token).
HeaderList HeadersFor(const YtdlpStream &stream, const QUrl &target);

// The pairs of a format's "cookies" field (Set-Cookie style: "a=1; Domain=
// .site.example; Path=/; Secure; b=2; ...") that belong to host, as the value
// of one Cookie header; empty when none does.
QByteArray CookieHeader(const QByteArray &cookies, const QString &host);
