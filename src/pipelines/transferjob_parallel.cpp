// Parallel ranges: the configured connections start at once, as soon as the
// first answer shows a large body with ranges and a validator. A connection
// goes only on evidence of harm (an error status, another range, another
// version), and then all extra ones go: see fallBack().
//
// Beyond the configured number: after each window long enough for a bursty
// shaper (seconds, not a burst), half as many connections again are tried,
// and kept while the total rate over the next window rises with them; ones
// that do not pay, or that the server refuses, go again and the number
// stays where it was.
#include "pageanalysis/networkcontext.h"
#include "pipelines/retrypolicy.h"
#include "pipelines/transferconnection.h"
#include "pipelines/transferjob.h"

#include <utility>

void TransferJob::startParallel() {
    parallel_ = true;
    allowed_ = options_.connections;
    // Each starts once the host's budget grants it a slot.
    for (int i = 1; i < options_.connections; ++i)
        addConnection([this](TransferConnection *c) {
            if (isParallel())
                findWork(c);
            else
                retire(c);
        });
    if (options_.rampWindowMs > 0 && options_.connections > 1) {
        connect(&rampTimer_, &QTimer::timeout, this, &TransferJob::judgeRamp, Qt::UniqueConnection);
        rampFilled_ = filled_;
        ramp_ = Ramp::Measuring;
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
    const bool waited = std::exchange(slotWaited_, false) || waitingConnections() > 0;
    if (std::exchange(heldBack_, false) || waited) {
        // Our own limit set the pace, or the host's budget held connections
        // back for other downloads: no window of it says what the server
        // can do. Connections on trial go; measured again once it lets go.
        if (ramp_ == Ramp::Probing)
            allowed_ -= probed_;
        ramp_ = Ramp::Measuring;
        return;
    }
    if (ramp_ == Ramp::Probing) {
        // Kept when the total rose by at least half of what the added ones
        // would bring at the average rate of the others.
        const int before = allowed_ - probed_;
        if (rate < baseline_ * (1.0 + 0.5 * probed_ / before)) {
            settleRamp(before, QStringLiteral("%1 connections were no faster than %2: going on "
                                              "with %2")
                                   .arg(allowed_)
                                   .arg(before));
            return;
        }
        emit retrying(QStringLiteral("%1 connections are faster than %2: keeping them")
                          .arg(allowed_)
                          .arg(before));
    }
    baseline_ = rate;
    // More only while at least a window of the body is left for them.
    const qint64 left = length_ - filled_;
    if (allowed_ >= mostConnections() || double(left) < rate) {
        settleRamp(allowed_, {});
        return;
    }
    if (activeConnections() < allowed_ || left < 4 * options_.smallestPiece) {
        ramp_ = Ramp::Measuring; // too little to split: measured again
        return;
    }
    // Only as many as the host's budget has free now: a connection that
    // would wait for one is not tried.
    probed_ =
        qMin(qMin(mostConnections() - allowed_, qMax(1, allowed_ / 2)),
             NetworkContext::current().hostBudget().available(HostBudget::HostOf(QUrl(url_))));
    if (probed_ <= 0) {
        ramp_ = Ramp::Measuring;
        return;
    }
    allowed_ += probed_;
    ramp_ = Ramp::Probing;
    for (int i = 0; i < probed_; ++i) {
        TransferConnection *c = addConnection([this](TransferConnection *c) {
            if (isParallel())
                findWork(c);
            else
                retire(c);
        });
        c->beyond = true;
    }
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
