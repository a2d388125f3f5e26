/*
 * Reads the fault options from a request's query into a Faults value. Apart from status, the
 * numbers are bounded, so that no negative size, count or delay gets through. A missing or
 * unreadable number reads as 0, which leaves its fault off.
 */
#include "faults.h"

namespace {

qint64 number(const QUrlQuery &query, const QString &key) {
    return query.queryItemValue(key).toLongLong();
}

// "stall", "stall=" and "stall=yes" all switch the fault on; only "stall=0" or no such option
// leaves it off.
bool flag(const QUrlQuery &query, const QString &key) {
    return query.hasQueryItem(key) && query.queryItemValue(key) != QLatin1String("0");
}

// Bounded while still 64 bits wide, so the cast to int cannot overflow.
int count(const QUrlQuery &query, const QString &key) {
    return int(qBound(qint64(0), number(query, key), qint64(1000000)));
}

} // namespace

Faults Faults::fromQuery(const QUrlQuery &query) {
    Faults f;
    // Not bounded here; DemoSite::answer() refuses codes outside 100 to 599.
    f.status = int(number(query, QStringLiteral("status")));
    f.redirects = int(qBound(qint64(0), number(query, QStringLiteral("redirects")), qint64(1000)));
    f.noLength = flag(query, QStringLiteral("nolength"));
    f.chunked = flag(query, QStringLiteral("chunked"));
    f.stall = flag(query, QStringLiteral("stall"));
    f.reset = flag(query, QStringLiteral("reset"));
    f.truncate = flag(query, QStringLiteral("truncate"));
    f.rate = qMax<qint64>(0, number(query, QStringLiteral("rate")));
    f.burstMs = int(qBound(qint64(0), number(query, QStringLiteral("burst")), qint64(60000)));
    f.delayMs = int(qBound(qint64(0), number(query, QStringLiteral("delay")), qint64(600000)));
    f.resetEvery = qMax<qint64>(0, number(query, QStringLiteral("resetevery")));
    f.stallAfter = qMax<qint64>(0, number(query, QStringLiteral("stallafter")));
    f.busy = count(query, QStringLiteral("busy"));
    // Read only when present, because 0 is a valid delay and must differ from the default of -1.
    if (query.hasQueryItem(QStringLiteral("retryafter")))
        f.retryAfter = count(query, QStringLiteral("retryafter"));
    f.changes = count(query, QStringLiteral("changes"));
    f.maxConnections = count(query, QStringLiteral("maxconn"));
    f.noRange = flag(query, QStringLiteral("norange"));
    f.badChunk = query.queryItemValue(QStringLiteral("badchunk"), QUrl::FullyDecoded).toUtf8();
    // A chunk-size line exists only in chunked coding, so the text implies it.
    if (!f.badChunk.isEmpty())
        f.chunked = true;
    f.empty = flag(query, QStringLiteral("empty"));
    f.onlyFirst = flag(query, QStringLiteral("onlyfirst"));
    f.shift = qMax<qint64>(0, number(query, QStringLiteral("shift")));
    f.rangeFrom0 = flag(query, QStringLiteral("rangefrom0"));
    f.cap = qMax<qint64>(0, number(query, QStringLiteral("cap")));
    f.maxRange = qMax<qint64>(0, number(query, QStringLiteral("maxrange")));
    f.unknownTotal = flag(query, QStringLiteral("unknowntotal"));
    f.noValidators = flag(query, QStringLiteral("novalidators"));
    f.weak = flag(query, QStringLiteral("weak"));
    f.gzip = flag(query, QStringLiteral("gzip"));
    f.redirectPort =
        int(qBound(qint64(0), number(query, QStringLiteral("redirectport")), qint64(65535)));
    return f;
}

// A body of 100000 bytes stops at 50000, one of 1 MiB at 262144, since its half is over the limit.
// Without one of the three faults the whole size is returned.
qint64 Faults::cutOff(qint64 size) const {
    if (!stall && !reset && !truncate)
        return size;
    return qMin<qint64>(size / 2, 256 * 1024);
}
