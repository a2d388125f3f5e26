#include "pageanalysis/ratelimiter.h"

#include <algorithm>
#include <utility>

namespace {
// How far ahead the bucket fills: a fifth of a second of the rate.
constexpr double kAheadSeconds = 0.2;
// The transfers' part of the limit never falls below 1/16 of it.
constexpr qint64 kOwnFloorDivisor = 16;
// The least a grant holds (unless less was asked): a fiftieth of a second
// of the rate within 1 to 64 KiB. Without it every answer's arrival would be
// granted the few bytes the bucket gained since the last, and the reads
// and writes would shrink to a handful of bytes each.
qint64 Quantum(qint64 rate) {
    return std::clamp<qint64>(rate / 50, 1024, 64 * 1024);
}
} // namespace

void RateLimiter::setBytesPerSecond(qint64 rate) {
    const std::lock_guard lock(mutex_);
    rate_ = std::max<qint64>(0, rate);
    tokens_ = 0;
    clock_.start();
    lastNs_ = 0;
}

qint64 RateLimiter::bytesPerSecond() const {
    const std::lock_guard lock(mutex_);
    return rate_;
}

qint64 RateLimiter::ownRate() const {
    return std::max(rate_ / kOwnFloorDivisor, rate_ - reserved_);
}

void RateLimiter::refill() {
    // Counted in nanoseconds from one start: a clock restarted on every call
    // would drop each call's fraction of a millisecond, and with many
    // connections asking that is several percent of the rate.
    const qint64 now = clock_.nsecsElapsed();
    const double seconds = double(now - lastNs_) / 1e9;
    lastNs_ = now;
    const double rate = double(ownRate());
    tokens_ = std::min(std::max(double(Quantum(rate_)), rate * kAheadSeconds),
                       tokens_ + rate * seconds);
}

qint64 RateLimiter::take(qint64 wanted) {
    const std::lock_guard lock(mutex_);
    qint64 granted = wanted;
    if (rate_ > 0) {
        refill();
        granted = std::min(wanted, qint64(tokens_));
        if (granted < std::min(wanted, Quantum(rate_)))
            granted = 0; // wait for a useful amount
        tokens_ -= double(granted);
    }
    spent_ += granted;
    return granted;
}

void RateLimiter::giveBack(qint64 bytes) {
    const std::lock_guard lock(mutex_);
    spent_ -= bytes;
    if (rate_ > 0)
        tokens_ += double(bytes);
}

qint64 RateLimiter::spent() const {
    const std::lock_guard lock(mutex_);
    return spent_;
}

int RateLimiter::retryMs() const {
    const std::lock_guard lock(mutex_);
    if (rate_ == 0)
        return 0;
    // Long enough for a useful read, short enough to keep the pace even.
    return 50;
}

void RateLimiter::setShares(int downloads) {
    const std::lock_guard lock(mutex_);
    shares_ = std::max(1, downloads);
}

RateLimiter::Share RateLimiter::takeShare() {
    const std::lock_guard lock(mutex_);
    if (rate_ == 0)
        return {};
    const qint64 bytes = std::max<qint64>(1, rate_ / shares_);
    reserved_ += bytes;
    return Share(this, bytes);
}

void RateLimiter::release(qint64 bytes) {
    const std::lock_guard lock(mutex_);
    reserved_ = std::max<qint64>(0, reserved_ - bytes);
}

RateLimiter::Share::Share(Share &&other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

RateLimiter::Share &RateLimiter::Share::operator=(Share &&other) noexcept {
    if (this != &other) {
        if (owner_)
            owner_->release(bytes_);
        owner_ = std::exchange(other.owner_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

RateLimiter::Share::~Share() {
    if (owner_)
        owner_->release(bytes_);
}
