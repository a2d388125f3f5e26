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
// nothing for anything else, an unknown total ("/*") included.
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

// The length of a response's whole body as it declares it (Content-Range's
// total for a 206, Content-Length otherwise); -1 when it declares none.
qint64 DeclaredLength(const QNetworkReply &reply);
