#pragma once

#include <QByteArray>
#include <optional>

class QNetworkReply;

// The parts of a response a resumed or ranged transfer relies on.

// The body length a Content-Length value announces; -1 when there is none.
// After a redirect Qt can join the redirect's own Content-Length and the
// final response's into one list ("43, 524288"): the last one is the body's.
qint64 AnnouncedLength(const QByteArray &contentLength);

// "bytes FIRST-LAST/TOTAL", or "bytes */TOTAL" (first and last then -1);
// TOTAL may be "*" for a length the server does not know (total then -1);
// nothing for anything else.
struct ContentRange {
    qint64 first = -1;
    qint64 last = -1;
    qint64 total = -1;
};
std::optional<ContentRange> ParseContentRange(const QByteArray &value);

// What identifies this version of the resource for If-Range: a strong ETag,
// else Last-Modified; empty when the response has neither (a weak ETag may
// not be used in If-Range).
QByteArray ResponseValidator(const QNetworkReply &reply);

// Everything that names the version of the resource an answer comes from:
// the ETag, weak or strong, and Last-Modified. Weak ETags may not be sent
// in If-Range, but two that differ still show two versions.
struct ResponseIdentity {
    QByteArray etag;
    QByteArray lastModified;
    // False only when a field both have differs.
    bool sameVersion(const ResponseIdentity &other) const;
};
ResponseIdentity IdentityOf(const QNetworkReply &reply);

// The body's coding when it is not sent as is ("gzip", "br", ...); empty
// for identity or none.
QByteArray BodyCoding(const QNetworkReply &reply);

// The length of a response's whole body as it declares it (Content-Range's
// total for a 206, Content-Length otherwise); -1 when it declares none.
qint64 DeclaredLength(const QNetworkReply &reply);
