#pragma once

#include <QElapsedTimer>
#include <QList>

// Speed and time left of a running transfer, from the byte counts of the
// last few seconds, so a stall shows at once and an early burst fades.
class TransferMeter {
public:
    void reset();
    void add(qint64 received, qint64 total);

    qint64 received() const { return received_; }
    qint64 total() const { return total_; } // -1: unknown
    bool active() const { return active_; }
    double bytesPerSecond() const;
    // Seconds left, or -1 when the length or the speed is not known.
    qint64 secondsLeft() const;

private:
    struct Sample {
        qint64 ms;
        qint64 bytes;
    };
    QElapsedTimer clock_;
    QList<Sample> samples_;
    qint64 received_ = 0;
    qint64 total_ = -1;
    bool active_ = false;
};
