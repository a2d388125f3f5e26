/*
 * Two routes bring signals to arrived on the event loop: SIGINT, kept blocked, is read from a
 * signalfd, while SIGTERM and SIGHUP go through a handler that writes their number to a pipe.
 * blockInterrupt must have run first, or SIGINT takes its usual action instead of waiting for the
 * signalfd.
 */
#include "cli/interruptwatch.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

int pipeFds[2] = {-1, -1}; // the self-pipe of SIGTERM and SIGHUP; lives as long as the process

void onSignal(int signalNumber) {
    // write can change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // The pipe does not block, so a full one drops the byte rather than hang the handler.
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

sigset_t interruptSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

void InterruptWatch::blockInterrupt() {
    const sigset_t set = interruptSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

InterruptWatch::InterruptWatch(QObject *parent) : QObject(parent) {
    const sigset_t set = interruptSet();
    signalFd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signalFd_ >= 0) {
        signalNotifier_ = std::make_unique<QSocketNotifier>(signalFd_, QSocketNotifier::Read);
        connect(signalNotifier_.get(), &QSocketNotifier::activated, this, [this] {
            signalfd_siginfo info{};
            while (::read(signalFd_, &info, sizeof info) == ssize_t(sizeof info))
                arrived(int(info.ssi_signo));
        });
    }

    // The pipe is made once and reused by a later watch; without it no handler is installed, and
    // SIGTERM and SIGHUP keep their earlier action.
    if (pipeFds[0] < 0 && ::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    pipeNotifier_ = std::make_unique<QSocketNotifier>(pipeFds[0], QSocketNotifier::Read);
    connect(pipeNotifier_.get(), &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        while (::read(pipeFds[0], &byte, 1) == 1)
            arrived(byte);
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

InterruptWatch::~InterruptWatch() {
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    // The notifiers go before the descriptor is closed, so none is left watching a closed one.
    signalNotifier_.reset();
    pipeNotifier_.reset();
    if (signalFd_ >= 0)
        ::close(signalFd_);
}

void InterruptWatch::arrived(int signalNumber) {
    if (signal_ != 0)
        return; // the first one decides; the cancel it started is under way
    signal_ = signalNumber;
    emit interrupted(signalNumber);
}
