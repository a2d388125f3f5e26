/*
 * Makes the FIFO and runs a thread that sleeps until the deadline, then tries the write end every
 * 50 ms until the guard is destroyed; opening and closing it gives a blocked reader its end of
 * stream.
 */
#include "fifoguard.h"

#include <QFile>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FifoGuard::FifoGuard(const QString &path, int ms) : path_(QFile::encodeName(path)) {
    made_ = ::mkfifo(path_.constData(), 0600) == 0;
    watch_ = std::thread([this, ms] {
        using namespace std::chrono;
        const auto due = steady_clock::now() + milliseconds(ms);
        while (!stop_) {
            std::this_thread::sleep_for(milliseconds(50));
            if (steady_clock::now() < due)
                continue;
            // Succeeds only while a reader has it open: one is waiting.
            const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                hung_ = true;
                ::close(fd);
            }
        }
    });
}

FifoGuard::~FifoGuard() {
    stop_ = true;
    // The thread uses the members, so it must end before they do.
    watch_.join();
}
