#pragma once

#include "core/causekind.h"
#include "pipelines/transferoptions.h"

#include <QByteArray>
#include <QDateTime>
#include <QNetworkReply>
#include <QString>

// One failed attempt of a transfer, judged: tried again after a wait, or the
// end of the transfer.
struct Fault {
    bool transient = false;
    QString cause;         // in plain words, e.g. "Connection reset"
    int retryAfterMs = -1; // the server's own wish, when it said one
    CauseKind kind = CauseKind::Network; // the connection's fault, or the server's answer
};

// A reply that ended with a network error. The silence limit is the
// transfer's own clock (StallText), never an error Qt reports.
Fault NetworkFault(QNetworkReply::NetworkError error, const QString &errorString);

// An answer with an error status; retryAfter is its Retry-After header.
Fault StatusFault(int status, const QByteArray &reason, const QByteArray &retryAfter,
                  const QDateTime &now, int maxRetryAfterMs);

// Retry-After in milliseconds (delay-seconds or an HTTP date); -1 when absent
// or unreadable, 0 for a date in the past.
qint64 RetryAfterMs(const QByteArray &value, const QDateTime &now);

// The wait before attempt failure + 1: firstBackoffMs doubling per failure in
// a row, capped, times a jitter factor between 0.5 and 1 (unitRandom in [0, 1)).
int BackoffMs(int failure, const TransferOptions &options, double unitRandom);

// "the server sent nothing for 30 s"
QString StallText(int stallTimeoutMs);

// "2 s", "0.5 s"
QString SecondsText(qint64 ms);

// "512.0 kB", "3.1 MB"
QString AmountText(qint64 bytes);
