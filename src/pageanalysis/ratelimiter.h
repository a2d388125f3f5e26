#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <mutex>

// The budget every transfer of the process draws on before it reads body
// bytes: a token bucket of bytesPerSecond, filled for at most a fifth of a
// second ahead, so that a pause never turns into a burst that a 5 s window
// would see. Without a rate (0, the default) it grants whatever is asked.
// One object spans the whole process, so its calls are safe from any thread.
class RateLimiter {
public:
    // Changes the limit at once, for the transfers running too.
    void setBytesPerSecond(qint64 rate);
    qint64 bytesPerSecond() const;

    // Up to wanted bytes may be read now: the count granted, taken from the
    // budget. 0 when the budget is spent; ask again after retryMs().
    qint64 take(qint64 wanted);
    // Bytes taken but not read after all go back to the budget.
    void giveBack(qint64 bytes);
    // The wait until the budget holds something again.
    int retryMs() const;
    // The bytes read on it so far, by every transfer.
    qint64 spent() const;

    // A program that paces its own fetch (yt-dlp's --limit-rate) takes a
    // share of the limit for as long as it runs: the limit divided by the
    // downloads that may run at once, taken out of what the transfers read,
    // so that together they keep to the limit. The transfers keep at least a
    // sixteenth of it, so that a cover or subtitle fetched meanwhile moves.
    class Share {
    public:
        Share() = default;
        Share(Share &&other) noexcept;
        Share &operator=(Share &&other) noexcept;
        ~Share();
        // What the program is told to keep to; 0: no limit.
        qint64 bytesPerSecond() const { return bytes_; }

    private:
        friend class RateLimiter;
        Share(RateLimiter *owner, qint64 bytes) : owner_(owner), bytes_(bytes) {}
        RateLimiter *owner_ = nullptr; // the limiter outlives it (the process's)
        qint64 bytes_ = 0;
    };
    // The downloads that may run at once, each worth an equal share.
    void setShares(int downloads);
    Share takeShare();

private:
    void refill();
    qint64 ownRate() const;
    void release(qint64 bytes);

    mutable std::mutex mutex_;
    qint64 rate_ = 0;
    qint64 reserved_ = 0; // shares taken by programs pacing themselves
    int shares_ = 1;
    double tokens_ = 0;
    qint64 spent_ = 0;
    QElapsedTimer clock_;
    qint64 lastNs_ = 0;
};
