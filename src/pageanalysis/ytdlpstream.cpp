#include "pageanalysis/ytdlpstream.h"

#include <QJsonValue>

namespace {

bool AllOf(QByteArrayView text, bool (*ok)(char)) {
    for (char c : text)
        if (!ok(c))
            return false;
    return true;
}

bool IdChar(char c) {
    // Letters, digits and "-_.=": nothing yt-dlp's format selection reads as
    // an operator ("/", "+", ",", "[", "(" ...).
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '=';
}

bool ExtChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool TokenChar(char c) {
    return c > 0x20 && c < 0x7F && !QByteArrayView("()<>@,;:\\\"/[]?={}").contains(c);
}

bool ValueChar(char c) {
    return c != '\r' && c != '\n' && c != '\0';
}

// Headers the transfer owns: length, ranges, encoding and the connection.
bool TransferOwns(const QByteArray &name) {
    static const char *const owned[] = {"host",
                                        "content-length",
                                        "range",
                                        "if-range",
                                        "connection",
                                        "transfer-encoding",
                                        "accept-encoding",
                                        "te",
                                        "upgrade",
                                        "keep-alive",
                                        "proxy-authorization"};
    const QByteArray lower = name.toLower();
    for (const char *o : owned)
        if (lower == o)
            return true;
    return false;
}

// yt-dlp writes "none" for a format without picture or without sound; a
// missing or null codec means it does not know.
bool Carries(const QJsonValue &codec) {
    return codec.toString() != QLatin1String("none");
}

HeaderList ReadHeaders(const QJsonObject &object) {
    HeaderList headers;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QByteArray name = it.key().toUtf8();
        const QByteArray value = it.value().toString().toUtf8();
        if (name.isEmpty() || !it.value().isString() || !AllOf(name, TokenChar) ||
            !AllOf(value, ValueChar) || TransferOwns(name))
            continue;
        headers.append({name, value});
    }
    return headers;
}

int Port(const QUrl &url) {
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

std::optional<YtdlpStream> ReadYtdlpStream(const QJsonObject &format) {
    YtdlpStream s;
    s.formatId = format.value(QLatin1String("format_id")).toString().toUtf8();
    s.ext = format.value(QLatin1String("ext")).toString().toLower().toUtf8();
    if (s.formatId.isEmpty() || s.formatId.size() > 64 || !AllOf(s.formatId, IdChar) ||
        s.ext.isEmpty() || s.ext.size() > 5 || !AllOf(s.ext, ExtChar))
        return std::nullopt;
    s.video = Carries(format.value(QLatin1String("vcodec")));
    s.audio = Carries(format.value(QLatin1String("acodec")));
    if ((!s.video && !s.audio) || format.value(QLatin1String("has_drm")).toBool())
        return std::nullopt;
    s.url = format.value(QLatin1String("url")).toString().toUtf8();
    s.protocol = format.value(QLatin1String("protocol")).toString().toUtf8();
    s.height = qMax(0, format.value(QLatin1String("height")).toInt());
    for (const char *key : {"filesize", "filesize_approx"}) {
        const double bytes = format.value(QLatin1String(key)).toDouble(-1);
        if (bytes >= 0 && s.size < 0)
            s.size = qint64(bytes);
    }
    s.headers = ReadHeaders(format.value(QLatin1String("http_headers")).toObject());
    return s;
}

bool ForOwnTransfer(const YtdlpStream &stream) {
    const QUrl url(QString::fromUtf8(stream.url), QUrl::StrictMode);
    const QString scheme = url.scheme();
    return (stream.protocol == "http" || stream.protocol == "https") && url.isValid() &&
           !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

HeaderList HeadersFor(const YtdlpStream &stream, const QUrl &target) {
    const QUrl own(QString::fromUtf8(stream.url));
    const bool sameOrigin = !own.host().isEmpty() && own.scheme() == target.scheme() &&
                            own.host().compare(target.host(), Qt::CaseInsensitive) == 0 &&
                            Port(own) == Port(target);
    return sameOrigin ? stream.headers : HeaderList{};
}
