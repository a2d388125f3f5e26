#include "media/childprocess.h"

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// A killed child is gone at once; the wait only collects it.
constexpr int kKillWaitMs = 5000;

} // namespace

void DieWithUs(QProcess &process) {
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: async-signal-safe calls only.
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before the line above took effect.
        if (::getppid() != parent)
            ::_exit(127);
    });
}

void StopChild(QProcess &process, int terminateWaitMs) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (process.waitForFinished(terminateWaitMs))
        return;
    process.kill();
    process.waitForFinished(kKillWaitMs);
}
