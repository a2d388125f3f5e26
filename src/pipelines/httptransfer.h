#pragma once

#include "reporter.h"

#include <QString>

// Fetches one stream into a file with progress and cancel. The body goes to
// target + ".part" as it arrives, so memory stays flat whatever the size;
// the file gets its name only when the transfer has ended well.
class HttpTransfer {
public:
    explicit HttpTransfer(Reporter &reporter);

    // No data for this long ends the transfer with an error.
    void setStallTimeout(int milliseconds) { stallTimeoutMs_ = milliseconds; }

    // Blocks (running a local event loop) until the transfer has ended.
    // Throws CancelAbort when FCancel was set, JobError on any failure; in
    // both cases nothing is left under target or target + ".part".
    void Get(const QString &url, const QString &target);

    static constexpr int kMaxRedirects = 15;

    // The body length a Content-Length value announces; -1 when there is none.
    // After a redirect Qt can join the redirect's own Content-Length and the
    // final response's into one list ("43, 524288"): the last one is the body's.
    static qint64 AnnouncedLength(const QByteArray &contentLength);

private:
    void HttpWork(qint64 received, qint64 total, bool chunked);

    Reporter &reporter_;
    int stallTimeoutMs_ = 30000;
};
