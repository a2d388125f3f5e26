#include "pageanalysis/groupprocess.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int kReapWaitMs = 2000;

} // namespace

GroupProcess::GroupProcess(QObject *parent) : QProcess(parent) {
    const pid_t parentPid = ::getpid();
    // Runs in the child between fork and exec: async-signal-safe calls only.
    setChildProcessModifier([parentPid] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parentPid) // we died before the tie was made
            ::_exit(127);
    });
}

GroupProcess::~GroupProcess() {
    if (state() == NotRunning)
        return;
    killGroup();
    waitForFinished(kReapWaitMs);
}

void GroupProcess::killGroup() {
    // Only while the leader is not yet reaped: its id then still names our group.
    // The child itself too, in case it has not yet made its group.
    const qint64 pid = processId();
    if (state() == NotRunning || pid <= 0)
        return;
    ::kill(-pid_t(pid), SIGKILL);
    ::kill(pid_t(pid), SIGKILL);
}
