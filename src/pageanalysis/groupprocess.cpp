#include "pageanalysis/groupprocess.h"

#include "core/childprocess.h"

#include <csignal>
#include <unistd.h>

namespace {

constexpr int kReapWaitMs = 2000;

} // namespace

GroupProcess::GroupProcess(QObject *parent) : QProcess(parent) {
    DieWithUs(*this, ChildGroup::Own);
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
