#include "pageanalysis/ratelimiter.h"

#include <algorithm>

void RateLimiter::setBytesPerSecond(qint64 rate) {
    const std::lock_guard lock(mutex_);
    rate_ = std::max<qint64>(0, rate);
    tokens_ = 0;
    clock_.start();
}

void RateLimiter::refill() {
    const qint64 elapsed = clock_.restart();
    tokens_ = std::min(double(rate_), tokens_ + double(rate_) * double(elapsed) / 1000.0);
}

qint64 RateLimiter::take(qint64 wanted) {
    const std::lock_guard lock(mutex_);
    qint64 granted = wanted;
    if (rate_ > 0) {
        refill();
        granted = std::min(wanted, qint64(tokens_));
        tokens_ -= double(granted);
    }
    spent_ += granted;
    return granted;
}

void RateLimiter::giveBack(qint64 bytes) {
    const std::lock_guard lock(mutex_);
    spent_ -= bytes;
    if (rate_ > 0)
        tokens_ = std::min(double(rate_), tokens_ + double(bytes));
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
