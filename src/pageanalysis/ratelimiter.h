#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <mutex>

// The budget every transfer of the process draws on before it reads body
// bytes: a token bucket of bytesPerSecond, filled for at most one second
// ahead. Without a rate (0, the default) it grants whatever is asked. One
// object spans the whole process, so its calls are safe from any thread.
class RateLimiter {
public:
    void setBytesPerSecond(qint64 rate);

    // Up to wanted bytes may be read now: the count granted, taken from the
    // budget. 0 when the budget is spent; ask again after retryMs().
    qint64 take(qint64 wanted);
    // Bytes taken but not read after all go back to the budget.
    void giveBack(qint64 bytes);
    // The wait until the budget holds something again.
    int retryMs() const;
    // The bytes read on it so far, by every transfer.
    qint64 spent() const;

private:
    void refill();

    mutable std::mutex mutex_;
    qint64 rate_ = 0;
    double tokens_ = 0;
    qint64 spent_ = 0;
    QElapsedTimer clock_;
};
