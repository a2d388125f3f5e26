#pragma once

#include "core/transfersettings.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>
#include <QtGlobal>

#include <functional>

// How a transfer copes with faults and how far it spreads over connections.
// The defaults are what the window and tavrix-cli use; tests shrink the
// times and sizes so that a fault plays out in a fraction of a second.
struct TransferOptions {
    static constexpr int kMaxConnections = TransferSettings::kMaxConnections;
    static constexpr int kDefaultConnections = TransferSettings::kDefaultConnections;

    int connections = kDefaultConnections; // at most this many at once, 1 to 16
    int stallTimeoutMs = 30000;            // silence that counts as a failure
    int failuresInARow = 10;               // across the transfer, without progress; then it fails
    qint64 noProgressLimitMs = 600000;     // the same bound in time
    int firstBackoffMs = 500;              // doubling after each failure in a row ...
    int maxBackoffMs = 30000;              // ... up to this
    int maxRetryAfterMs = 120000;          // a server's Retry-After is honoured up to this
    qint64 parallelFrom = 16LL << 20;      // smallest body fetched over several connections
    qint64 smallestPiece = 1LL << 20;      // an idle connection takes over no less than this
    // With several connections, the total rate is judged over windows this
    // long (a bursty shaper sends in bursts of a second or more); while more
    // connections raise it, up to twice the configured number (16 at most)
    // run. 0: never more than configured.
    int rampWindowMs = 2000;
    // Bytes received in all, discarded ones included, are bounded by
    // bodyMultiple times the body plus spareBytes; past that the transfer fails.
    int bodyMultiple = 3;
    qint64 spareBytes = 4LL << 20;
    // Without a validator, a resumed request starts this far before the bytes
    // it needs, and the bytes already on disk must match what comes again.
    qint64 overlap = 64 * 1024;
    int changesAllowed = 3; // versions seen after the first before "the file changed ..."
    // The most bytes one ranged request asks for; 0 for no bound. A site that
    // throttles larger ranges (yt-dlp's http_chunk_size) gets each segment
    // in requests of this size, and every connection keeps asking for the next.
    qint64 requestBytes = 0;

    // A transfer that stops short of success keeps its part file and a
    // record of the bytes in it (PartRecord), and a transfer that finds them
    // continues from there: for downloads that outlive a process.
    bool leavePartial = false;
    // The record is brought up to date after this many new bytes, or this
    // long after the last time when bytes came: what a kill may lose.
    qint64 recordEveryBytes = 16LL << 20;
    int recordEveryMs = 1000;
    // Also after every 1/recordParts of a known length (at least 4 KiB, at
    // most one record each 50 ms): a kill then costs about that share of
    // the body, however often it comes. 0: by bytes and time alone.
    int recordParts = 0;

    // Extra request headers for an address (a stream found by yt-dlp may
    // need its cookies or Referer). A redirect to another origin keeps the
    // headers the hook gives for that address, or else the original ones
    // without credentials (Cookie, Authorization).
    std::function<QList<QPair<QByteArray, QByteArray>>(const QUrl &)> headersFor;
};
