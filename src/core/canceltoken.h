#pragma once

#include <QObject>

#include <atomic>

// One job's cancel request. Whoever cancels (the Cancel button, Escape,
// closing the window, Ctrl-C) fires it once; every step of the job observes
// it: network replies and child processes through cancelled(), work on a
// worker thread through isCancelled(), which is safe from any thread.
class CancelToken : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isCancelled() const { return fired_.load(std::memory_order_acquire); }

    // Emits cancelled() the first time only.
    void fire() {
        if (!fired_.exchange(true, std::memory_order_acq_rel))
            emit cancelled();
    }

signals:
    void cancelled();

private:
    std::atomic_bool fired_{false};
};
