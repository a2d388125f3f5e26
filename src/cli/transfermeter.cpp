/*
 * Estimates transfer speed from a sliding window of timed byte counts. add feeds the window,
 * bytesPerSecond compares its two ends, and secondsLeft builds on that speed.
 */
#include "cli/transfermeter.h"

namespace {
constexpr qint64 kWindowMs = 3000;
constexpr qint64 kMinSpanMs = 200; // shorter spans give wild speeds
} // namespace

void TransferMeter::reset() {
    samples_.clear();
    received_ = 0;
    total_ = -1;
    active_ = false;
}

void TransferMeter::add(qint64 received, qint64 total) {
    // A count that falls also starts a new window, so the speed cannot turn negative.
    if (!active_ || received < received_) {
        // A new transfer (or a restarted one after a redirect).
        samples_.clear();
        clock_.start();
        active_ = true;
    }
    received_ = received;
    total_ = total > 0 ? total : -1;
    const qint64 now = clock_.elapsed();
    samples_.append({now, received});
    // Tests the second sample, so one at or past the window's edge stays as the base. With samples
    // at 0, 1000, 3500 and 4200 ms, only the first goes.
    while (samples_.size() > 2 && now - samples_.at(1).ms >= kWindowMs)
        samples_.removeFirst();
}

double TransferMeter::bytesPerSecond() const {
    if (samples_.size() < 2)
        return 0;
    const Sample &first = samples_.first();
    const Sample &last = samples_.last();
    const qint64 span = last.ms - first.ms;
    if (span < kMinSpanMs)
        return 0;
    return double(last.bytes - first.bytes) * 1000.0 / double(span);
}

qint64 TransferMeter::secondsLeft() const {
    const double rate = bytesPerSecond();
    if (total_ <= 0 || rate <= 0)
        return -1;
    // Rounds up: 1500 bytes at 1000 per second give 2, and nothing left gives 0.
    return qint64((double(total_ - received_) / rate) + 0.999);
}
