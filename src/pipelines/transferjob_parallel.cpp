// Parallel ranges: the configured connections start at once, as soon as the
// first answer shows a large body with ranges and a validator. A connection
// goes only on evidence of harm (an error status, another range, another
// version), and then all extra ones go: see fallBack().
//
// Beyond the configured number: after a window long enough for a bursty
// shaper (seconds, not a burst), one more connection is tried, and kept
// while the total rate over the next window rises with it; a connection
// that does not pay, or that the server refuses, goes again and the number
// stays where it was.
#include "pipelines/retrypolicy.h"
#include "pipelines/transferconnection.h"
#include "pipelines/transferjob.h"

void TransferJob::startParallel() {
    parallel_ = true;
    allowed_ = options_.connections;
    for (int i = 1; i < options_.connections; ++i) {
        TransferConnection *c = addConnection();
        findWork(c);
        if (ended_ || !isParallel())
            return;
    }
    if (options_.rampWindowMs > 0 && options_.connections > 1) {
        connect(&rampTimer_, &QTimer::timeout, this, &TransferJob::judgeRamp, Qt::UniqueConnection);
        ramp_ = Ramp::Starting;
        rampTimer_.start(options_.rampWindowMs);
    }
}

int TransferJob::mostConnections() const {
    return qMin(TransferOptions::kMaxConnections, 2 * options_.connections);
}

void TransferJob::judgeRamp() {
    if (ended_ || !isParallel() || ramp_ == Ramp::Settled) {
        rampTimer_.stop();
        return;
    }
    const double rate = double(filled_ - rampFilled_); // bytes per window
    rampFilled_ = filled_;
    if (ramp_ == Ramp::Starting) {
        ramp_ = Ramp::Measuring; // the connections' first window is no measure
        return;
    }
    if (ramp_ == Ramp::Probing) {
        // Kept when the total rose by at least half of what one connection
        // brought on average before it.
        if (rate < baseline_ * (1.0 + 0.5 / (allowed_ - 1))) {
            settleRamp(allowed_ - 1, QStringLiteral("Connection %1 did not make the download "
                                                    "faster: going on with %2 connections")
                                         .arg(allowed_)
                                         .arg(allowed_ - 1));
            return;
        }
        emit retrying(QStringLiteral("%1 connections are faster than %2: keeping them")
                          .arg(allowed_)
                          .arg(allowed_ - 1));
    }
    baseline_ = rate;
    // Another connection only while a few windows of the body are left.
    const qint64 left = length_ - filled_;
    if (allowed_ >= mostConnections() || activeConnections() < allowed_ ||
        double(left) < 3 * rate || left < 4 * options_.smallestPiece) {
        if (allowed_ >= mostConnections() || double(left) < 3 * rate)
            settleRamp(allowed_, {});
        return; // measured again over the next window
    }
    ++allowed_;
    ramp_ = Ramp::Probing;
    TransferConnection *c = addConnection();
    c->beyond = true;
    findWork(c);
}

void TransferJob::settleRamp(int connections, const QString &why) {
    ramp_ = Ramp::Settled;
    rampTimer_.stop();
    // The connection that finishes its segment next retires (findWork).
    allowed_ = connections;
    if (!why.isEmpty())
        emit retrying(why);
}

void TransferJob::refusedBeyond(TransferConnection *c, const QString &why) {
    retire(c);
    settleRamp(options_.connections,
               why + QStringLiteral(" on connection %1, beyond the %2 configured: going on with %2")
                         .arg(c->id + 1)
                         .arg(options_.connections));
}
