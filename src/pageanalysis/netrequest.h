#pragma once

#include "pageanalysis/networkcontext.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

// A watch page is far smaller; a larger body is refused, never kept.
constexpr qint64 kMaxPageBytes = 16 * 1024 * 1024;

// A request with the properties every fetch of the page analysis shares:
// what the thread's network context gives a request of kind (its agent),
// Accept "*/*", nothing from or to a cache, no cookies,
// redirects followed only when they are not less safe, and a time-out that
// ends a request when nothing arrives for timeoutMs (connect or stall).
// TLS is verified (Qt's default; nothing here relaxes it).
QNetworkRequest PageRequest(const QUrl &url, RequestKind kind, int timeoutMs);

// The bounds of one page fetch.
struct FetchLimits {
    int silenceMs = 15000;                            // nothing arrives for this long: failed
    int totalMs = 30000;                              // the whole fetch, however the bytes trickle
    qint64 maxBytes = kMaxPageBytes;                  // a larger body: failed
    QDeadlineTimer deadline{QDeadlineTimer::Forever}; // the check's own end, when sooner
};

// "16 MiB", "1.5 KiB", "300 bytes": a size as the log states it.
QString SizeText(qint64 bytes);
