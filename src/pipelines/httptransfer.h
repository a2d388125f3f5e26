#pragma once

#include "core/reporter.h"
#include "pipelines/transferoptions.h"

#include <QPointer>
#include <QString>

class TransferJob;

// The transfer as the pipelines call it today: blocking, with progress on
// the Reporter. It runs one TransferJob in a local event loop, the one
// nested loop left until the callers wait for the job's finished() instead.
class HttpTransfer {
public:
    explicit HttpTransfer(Reporter &reporter, TransferOptions options = {});

    // Returns when the transfer has ended. Throws CancelAbort after cancel()
    // (or when FCancel is already set), JobError on any failure; in both
    // cases nothing is left under target or target + ".part".
    void Get(const QString &url, const QString &target);

    // Ends the running transfer at once (the Cancel command).
    void cancel();

    // After Get: whether the server declared the body's length.
    bool lengthDeclared() const { return lengthDeclared_; }

private:
    // The window's progress rule: nothing without a declared length; else the
    // status shows the bar's previous position, then the bar moves.
    void HttpWork(qint64 received, qint64 total);

    Reporter &reporter_;
    TransferOptions options_;
    QPointer<TransferJob> job_;
    bool lengthDeclared_ = false;
};
