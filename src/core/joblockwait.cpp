/*
 * Polls JobLock from a QTimer: start() arms it, and each timeout runs attempt(), which either
 * keeps the timer going or stops it and emits the ending.
 */
#include "core/joblockwait.h"

#include "core/errors.h"

#include <utility>

JobLockWait::JobLockWait(QObject *parent) : QObject(parent) {
    connect(&retry_, &QTimer::timeout, this, &JobLockWait::attempt);
}

void JobLockWait::start() {
    waiting_ = false;
    // From the event loop, so that no signal comes from inside start().
    retry_.start(0);
}

void JobLockWait::stop() {
    retry_.stop();
}

void JobLockWait::attempt() {
    JobLock::Attempt attempt = JobLock::Attempt::Failed;
    CauseKind kind = CauseKind::Internal;
    // Serves Attempt::Failed, which brings no cause; a thrown error replaces it and leaves attempt
    // at Failed.
    QString cause = QStringLiteral("cannot lock the temporary folder");
    try {
        attempt = lock_.tryAcquire();
    } catch (const std::exception &error) {
        kind = KindOf(error);
        cause = QString::fromUtf8(error.what());
    }
    if (attempt == JobLock::Attempt::Busy) {
        // Without this the zero interval from start() would spin the event loop.
        retry_.setInterval(JobLock::kRetryMs);
        if (!std::exchange(waiting_, true))
            emit waiting();
        return;
    }
    // Stopped before the signal, so a slot may call start() again.
    retry_.stop();
    if (attempt == JobLock::Attempt::Held)
        emit held();
    else
        emit failed(kind, cause);
}
