// Parallel ranges: connections are added while they add throughput.
#include "transferconnection.h"
#include "transferjob.h"

void TransferJob::startParallel() {
    parallel_ = true;
    ramping_ = true;
    allowed_ = 1;
    added_.clear();
    before_ = 1;
    lastRate_ = -1;
    windowStart_ = filled_;
    window_.start();
}

void TransferJob::measure() {
    if (!window_.isValid()) {
        // The window opens once every connection on trial has delivered, so
        // that the time to connect does not count against them.
        for (const TransferConnection *c : std::as_const(added_))
            if (!c->delivered)
                return;
        windowStart_ = filled_;
        window_.start();
        return;
    }
    const qint64 elapsed = window_.elapsed();
    if (elapsed < options_.rampWindowMs)
        return;
    const double rate = double(filled_ - windowStart_) / double(elapsed);
    // Each added connection should bring at least half of what one brought before.
    const double wanted =
        lastRate_ * (1.0 + 0.5 * double(added_.size()) / double(qMax(1, before_)));
    if (lastRate_ >= 0 && rate < wanted) {
        ramping_ = false;
        const QList<TransferConnection *> trial = added_;
        for (TransferConnection *c : trial)
            retire(c); // their segments go to those that stay
        allowed_ = activeConnections();
        return;
    }
    lastRate_ = rate;
    grow();
}

void TransferJob::grow() {
    const int count = activeConnections();
    const int more = qMin(count, options_.connections - count); // doubling
    added_.clear();
    before_ = count;
    window_.invalidate();
    if (more <= 0) {
        ramping_ = false;
        return;
    }
    allowed_ = count + more;
    for (int i = 0; i < more; ++i) {
        TransferConnection *c = addConnection();
        added_.append(c);
        findWork(c);
    }
    if (added_.isEmpty())
        ramping_ = false;
}
