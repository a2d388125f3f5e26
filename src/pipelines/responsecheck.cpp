/*
 * Reads the response headers that tell how long a body is, which bytes it holds and which version
 * of the resource it comes from. The parsers take raw header values and answer -1 or nothing for
 * what they cannot read, so callers need not tell a missing header from a malformed one.
 * DeclaredLength() joins them, choosing the header by the status.
 */
#include "pipelines/responsecheck.h"

#include <QNetworkReply>

qint64 AnnouncedLength(const QByteArray &contentLength) {
    bool ok = false;
    // An empty value splits into one empty part, so last() is valid and the failed conversion
    // gives -1.
    const qint64 length = contentLength.split(',').last().trimmed().toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}

// "bytes 100-199/1000" gives first 100, last 199 and total 1000.
std::optional<ContentRange> ParseContentRange(const QByteArray &value) {
    const QByteArray text = value.trimmed();
    if (!text.startsWith("bytes "))
        return std::nullopt;
    const QList<QByteArray> parts = text.mid(6).trimmed().split('/');
    if (parts.size() != 2)
        return std::nullopt;
    ContentRange range;
    bool ok = parts[1] == "*";
    if (!ok) {
        range.total = parts[1].toLongLong(&ok);
        if (!ok || range.total < 0)
            return std::nullopt;
    }
    if (parts[0] == "*")
        return range.total >= 0 ? std::optional(range) : std::nullopt;
    const QList<QByteArray> ends = parts[0].split('-');
    if (ends.size() != 2)
        return std::nullopt;
    bool firstOk = false;
    bool lastOk = false;
    range.first = ends[0].toLongLong(&firstOk);
    range.last = ends[1].toLongLong(&lastOk);
    // last is inclusive, so it must stay below the total: 0-999/1000 passes, 0-1000/1000 does not.
    if (!firstOk || !lastOk || range.first < 0 || range.last < range.first ||
        (range.total >= 0 && range.last >= range.total))
        return std::nullopt;
    return range;
}

QByteArray ResponseValidator(const QNetworkReply &reply) {
    const QByteArray etag = reply.rawHeader("ETag").trimmed();
    if (!etag.isEmpty() && !etag.startsWith("W/"))
        return etag;
    return reply.rawHeader("Last-Modified").trimmed();
}

bool ResponseIdentity::sameVersion(const ResponseIdentity &other) const {
    const auto same = [](const QByteArray &a, const QByteArray &b) {
        // A field missing on either side proves no difference, so two answers without any version
        // headers count as the same version.
        return a.isEmpty() || b.isEmpty() || a == b;
    };
    return same(etag, other.etag) && same(lastModified, other.lastModified);
}

ResponseIdentity IdentityOf(const QNetworkReply &reply) {
    return {reply.rawHeader("ETag").trimmed(), reply.rawHeader("Last-Modified").trimmed()};
}

QByteArray BodyCoding(const QNetworkReply &reply) {
    const QByteArray coding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    return coding == "identity" ? QByteArray() : coding;
}

qint64 DeclaredLength(const QNetworkReply &reply) {
    // The Content-Length of a 206 covers just the part sent, so the whole length comes from
    // Content-Range, and is -1 when that gives no total.
    if (reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 206) {
        const auto range = ParseContentRange(reply.rawHeader("Content-Range"));
        return range ? range->total : -1;
    }
    if (reply.rawHeader("Transfer-Encoding").toLower().contains("chunked"))
        return -1;
    return AnnouncedLength(reply.rawHeader("Content-Length"));
}
