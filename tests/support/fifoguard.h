#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

// A FIFO at path for as long as the guard lives. Should the code under test
// open it and wait for a writer, the guard opens it for writing once ms have
// passed, so the reader wakes up at the end of the stream instead of hanging
// the test; hung() then says so.
class FifoGuard {
public:
    FifoGuard(const QString &path, int ms);
    ~FifoGuard();
    FifoGuard(const FifoGuard &) = delete;
    FifoGuard &operator=(const FifoGuard &) = delete;

    bool made() const { return made_; }
    bool hung() const { return hung_; }

private:
    QByteArray path_;
    bool made_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> hung_{false};
    std::thread watch_;
};
