#include "pageanalysis/ytdlpstream.h"

#include "core/origin.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>

namespace {

bool AllOf(QByteArrayView text, bool (*ok)(char)) {
    for (char c : text)
        if (!ok(c))
            return false;
    return true;
}

// Any script, but no control character: an id ends up in log lines.
bool IdChar(char c) {
    return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
}

bool ValidUtf8(const QByteArray &text) {
    return QString::fromUtf8(text).toUtf8() == text;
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

QByteArray Codec(const QJsonValue &codec) {
    const QString text = codec.toString().toLower();
    return text == QLatin1String("none") ? QByteArray() : text.toUtf8();
}

int Whole(const QJsonValue &value) {
    return qBound(0, qRound(value.toDouble()), 1 << 20);
}

// Cookie attributes, not cookies.
bool IsAttribute(QByteArrayView name) {
    for (const char *a : {"domain", "path", "expires", "max-age", "secure", "httponly", "samesite",
                          "comment", "version", "priority", "partitioned"})
        if (name.compare(a, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A cookie's Domain covers host when it is the host or a parent of it.
bool DomainCovers(QByteArray domain, const QString &host) {
    if (domain.startsWith('.'))
        domain.remove(0, 1);
    const QString d = QString::fromUtf8(domain).toLower();
    const QString h = host.toLower();
    return !d.isEmpty() && (h == d || h.endsWith(QLatin1Char('.') + d));
}

// A field that holds an address: absent or null names none; anything else
// must be a web address.
bool WebOrAbsent(const QJsonValue &value) {
    if (value.isUndefined() || value.isNull())
        return true;
    return value.isString() && IsWebAddress(QUrl(value.toString()));
}

} // namespace

bool IsWebAddress(const QUrl &url) {
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString AddressRefusal(const QJsonObject &format) {
    const QJsonValue base = format.value(QLatin1String("fragment_base_url"));
    bool web =
        WebOrAbsent(format.value(QLatin1String("url"))) &&
        WebOrAbsent(format.value(QLatin1String("manifest_url"))) && WebOrAbsent(base) &&
        WebOrAbsent(format.value(QLatin1String("hls_aes")).toObject().value(QLatin1String("uri")));
    const QJsonValue fragments = format.value(QLatin1String("fragments"));
    if (!fragments.isUndefined() && !fragments.isNull() && !fragments.isArray())
        web = false;
    for (const QJsonValue &value : fragments.toArray()) {
        if (!web)
            break;
        const QJsonObject fragment = value.toObject();
        const QJsonValue url = fragment.value(QLatin1String("url"));
        if (url.isString()) {
            web = IsWebAddress(QUrl(url.toString()));
            continue;
        }
        // yt-dlp joins the path to the base; a path that is an address of its own stays itself.
        const QJsonValue path = fragment.value(QLatin1String("path"));
        web =
            path.isString() && IsWebAddress(QUrl(base.toString()).resolved(QUrl(path.toString())));
    }
    return web ? QString() : QStringLiteral("the format's address is not http or https");
}

QByteArray CookieHeader(const QByteArray &cookies, const QString &host) {
    QByteArrayList pairs;
    QByteArray pending; // the last cookie, until its attributes are read
    bool pendingFits = true;
    const auto flush = [&] {
        if (!pending.isEmpty() && pendingFits)
            pairs.append(pending);
        pending.clear();
        pendingFits = true;
    };
    for (const QByteArray &part : cookies.split(';')) {
        const QByteArray item = part.trimmed();
        const qsizetype eq = item.indexOf('=');
        const QByteArray name = (eq < 0 ? item : item.left(eq)).trimmed();
        if (name.isEmpty() || !AllOf(name, TokenChar))
            continue;
        if (IsAttribute(name)) {
            if (name.compare("domain", Qt::CaseInsensitive) == 0 &&
                !DomainCovers(item.mid(eq + 1).trimmed(), host))
                pendingFits = false;
            continue;
        }
        flush();
        const QByteArray value = eq < 0 ? QByteArray() : item.mid(eq + 1).trimmed();
        if (eq > 0 && AllOf(value, ValueChar))
            pending = name + '=' + value;
    }
    flush();
    return pairs.join("; ");
}

std::optional<YtdlpStream> ReadYtdlpStream(const QJsonObject &format) {
    YtdlpStream s;
    s.formatId = format.value(QLatin1String("format_id")).toString().toUtf8();
    s.ext = format.value(QLatin1String("ext")).toString().toLower().toUtf8();
    if (s.formatId.isEmpty() || s.formatId.size() > 128 || !AllOf(s.formatId, IdChar) ||
        !ValidUtf8(s.formatId) || s.ext.isEmpty() || s.ext.size() > 5 || !AllOf(s.ext, ExtChar))
        return std::nullopt;
    s.video = Carries(format.value(QLatin1String("vcodec")));
    s.audio = Carries(format.value(QLatin1String("acodec")));
    if ((!s.video && !s.audio) || format.value(QLatin1String("has_drm")).toBool() ||
        !AddressRefusal(format).isEmpty())
        return std::nullopt;
    s.vcodec = Codec(format.value(QLatin1String("vcodec")));
    s.acodec = Codec(format.value(QLatin1String("acodec")));
    s.url = format.value(QLatin1String("url")).toString().toUtf8();
    s.protocol = format.value(QLatin1String("protocol")).toString().toUtf8();
    s.height = Whole(format.value(QLatin1String("height")));
    s.width = Whole(format.value(QLatin1String("width")));
    s.fps = Whole(format.value(QLatin1String("fps")));
    const QJsonValue range = format.value(QLatin1String("dynamic_range"));
    s.hdr = range.isString() &&
            range.toString().compare(QLatin1String("SDR"), Qt::CaseInsensitive) != 0;
    for (const char *key : {"filesize", "filesize_approx"}) {
        const double bytes = format.value(QLatin1String(key)).toDouble(-1);
        if (bytes >= 0 && s.size < 0)
            s.size = qint64(bytes);
    }
    const double chunk = format.value(QLatin1String("downloader_options"))
                             .toObject()
                             .value(QLatin1String("http_chunk_size"))
                             .toDouble();
    if (chunk >= 1)
        s.chunkSize = qint64(chunk);
    s.headers = ReadHeaders(format.value(QLatin1String("http_headers")).toObject());
    // Newer yt-dlp keeps cookies out of http_headers, in a field of their own.
    const QByteArray cookies = format.value(QLatin1String("cookies")).toString().toUtf8();
    if (!cookies.isEmpty()) {
        const QByteArray header = CookieHeader(cookies, QUrl(QString::fromUtf8(s.url)).host());
        s.headers.removeIf([](const auto &h) { return h.first.toLower() == "cookie"; });
        if (!header.isEmpty())
            s.headers.append({"Cookie", header});
    }
    return s;
}

bool SafeForSelection(const QByteArray &formatId) {
    if (formatId.isEmpty() || formatId.startsWith('-'))
        return false;
    for (char c : formatId)
        if (QByteArrayView("/+,[]()*?<>=!\"'").contains(c) || c == ' ' ||
            static_cast<unsigned char>(c) < 0x20)
            return false;
    // Spaces of other scripts count as spaces too.
    const QString text = QString::fromUtf8(formatId);
    for (const QChar c : text)
        if (c.isSpace())
            return false;
    // Words the selection reads as selectors: "best", "bv*", "worst.2",
    // "all", and extensions, which select by container.
    static const QRegularExpression reserved(
        QStringLiteral("^(?:(?:best|worst|b|w)(?:video|audio|v|a)?\\*?(?:\\.\\d+)?|all|mergeall|"
                       "3gp|aac|flac|flv|m4a|m4v|mhtml|mkv|mov|mp3|mp4|oga|ogg|opus|wav|weba|"
                       "webm)$"),
        QRegularExpression::CaseInsensitiveOption);
    return !reserved.match(text).hasMatch();
}

bool ForOwnTransfer(const YtdlpStream &stream) {
    return (stream.protocol == "http" || stream.protocol == "https") &&
           IsWebAddress(QUrl(QString::fromUtf8(stream.url), QUrl::StrictMode));
}

HeaderList HeadersFor(const YtdlpStream &stream, const QUrl &target) {
    const QUrl own(QString::fromUtf8(stream.url));
    return !own.host().isEmpty() && SameOrigin(own, target) ? stream.headers : HeaderList{};
}
