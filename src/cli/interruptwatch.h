#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

// Brings SIGINT, SIGTERM and SIGHUP into the event loop, where the job can be
// cancelled like with the Cancel button (no work in a signal handler).
//
// SIGINT is blocked and read from a signalfd. Child processes inherit the
// blocked mask, so a terminal's Ctrl-C, which goes to the whole foreground
// process group, reaches only us: ffmpeg and lame are ended by the job's own
// cancel, never half-way by the terminal (an ffmpeg stopped by Ctrl-C closes
// its output cleanly and reports success). SIGTERM and SIGHUP stay
// deliverable to the children (the runner ends ffmpeg with SIGTERM); their
// handler writes the number to a pipe.
class InterruptWatch : public QObject {
    Q_OBJECT
public:
    // Call first thing in main, before any thread exists, so every thread
    // (and every child) has SIGINT blocked.
    static void blockInterrupt();

    explicit InterruptWatch(QObject *parent = nullptr);
    ~InterruptWatch() override;

    int signalNumber() const { return signal_; } // 0 until a signal came

signals:
    void interrupted(int signalNumber);

private:
    void arrived(int signalNumber);

    int signalFd_ = -1;
    std::unique_ptr<QSocketNotifier> signalNotifier_;
    std::unique_ptr<QSocketNotifier> pipeNotifier_;
    int signal_ = 0;
};
