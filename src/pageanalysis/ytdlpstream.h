#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QUrl>

#include <optional>

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One format of yt-dlp's answer, with what a download of it needs.
struct YtdlpStream {
    QByteArray formatId; // safe to hand back to yt-dlp as -f
    QByteArray url;
    QByteArray protocol; // "https", "m3u8_native", "http_dash_segments", ...
    QByteArray ext;      // lower case letters and digits only
    int height = 0;      // 0 when unknown
    bool video = true;   // what it carries; a codec yt-dlp does not know counts
    bool audio = true;
    qint64 size = -1; // bytes, exact or approximate; -1 when unknown
    HeaderList headers;
};

// The format object as a stream; nothing for one that cannot be offered: no
// usable id or extension, neither picture nor sound (storyboards), or DRM.
// Header lines that could split a request are dropped, and so are the
// headers our own transfer sets itself.
std::optional<YtdlpStream> ReadYtdlpStream(const QJsonObject &format);

// True when our own transfer fetches it: an http or https format with an
// http or https address. Every other protocol is left to yt-dlp.
bool ForOwnTransfer(const YtdlpStream &stream);

// The headers to send with a request for target: the stream's own headers
// when target has the stream's scheme, host and port, none otherwise (a
// redirect elsewhere gets no cookie or token).
HeaderList HeadersFor(const YtdlpStream &stream, const QUrl &target);
