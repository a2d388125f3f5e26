// Parallel ranges: connections are added while they add throughput.
#include "pipelines/transferconnection.h"
#include "pipelines/transferjob.h"

void TransferJob::startParallel() {
    parallel_ = true;
    ramping_ = true;
    allowed_ = 1;
    added_.clear();
    before_ = 1;
    lastRate_ = -1;
    settling_ = true;
    window_.start();
}

void TransferJob::measure() {
    if (!window_.isValid()) {
        // The window opens once every connection on trial has delivered, so
        // that the time to connect does not count against them.
        for (const TransferConnection *c : std::as_const(added_))
            if (!c->delivered)
                return;
        settling_ = true;
        window_.start();
        return;
    }
    const qint64 elapsed = window_.elapsed();
    if (elapsed < options_.rampWindowMs)
        return;
    if (settling_) {
        // A new connection starts with a burst (a server's head start, TCP's
        // slow start): one window passes before the rate counts.
        settling_ = false;
        windowStart_ = filled_;
        window_.restart();
        return;
    }
    const double rate = double(filled_ - windowStart_) / double(elapsed);
    if (lastRate_ >= 0) {
        const double perConnection = lastRate_ / double(qMax(1, before_));
        const double gain = rate - lastRate_;
        if (gain < 0.5 * perConnection) {
            // Not even one connection's worth: back to what worked.
            ramping_ = false;
            const QList<TransferConnection *> trial = added_;
            for (TransferConnection *c : trial)
                retire(c); // their segments go to those that stay
            allowed_ = activeConnections();
            return;
        }
        if (gain < 0.5 * perConnection * double(added_.size())) {
            ramping_ = false; // some of them pay: keep them, add no more
            return;
        }
    }
    lastRate_ = rate;
    grow();
}

void TransferJob::grow() {
    const int count = activeConnections();
    // Up to four at the first step (where a throttling server shows at once),
    // then doubling.
    const int more = qMin(count == 1 ? 3 : count, options_.connections - count);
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
