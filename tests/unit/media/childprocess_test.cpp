#include "core/childprocess.h"
#include "runner_fixtures.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The state letter of /proc/pid/stat: R, S, Z (ended, not yet collected), ...;
// empty when the process is gone.
QByteArray ProcessState(int pid) {
    QFile stat("/proc/" + QString::number(pid) + "/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1);
}

bool Alive(int pid) {
    const QByteArray state = ProcessState(pid);
    return !state.isEmpty() && state != "Z";
}

} // namespace

// A child that ignores SIGTERM: StopChild does not wait for it, and the
// kill after the grace period ends it from the event loop.
TEST(StopChild, ReturnsAtOnceAndAStubbornChildIsKilledLater) {
    auto child = std::make_unique<QProcess>();
    DieWithUs(*child);
    child->start("sh", {"-c", "trap '' TERM; exec sleep 30"});
    ASSERT_TRUE(child->waitForStarted());
    const int pid = int(child->processId());
    // Until sh has become sleep, SIGTERM would find sh's trap not yet set.
    ASSERT_TRUE(WaitUntil([] { return ChildProcesses("sleep").size() == 1; }));

    StopChild(std::move(child), 300);

    EXPECT_TRUE(Alive(pid)) << "StopChild waited for the child";
    EXPECT_TRUE(WaitUntil([pid] { return ProcessState(pid).isEmpty(); }));
}

// One that ends on SIGTERM is collected without the kill.
TEST(StopChild, AChildThatEndsOnTermIsCollected) {
    auto child = std::make_unique<QProcess>();
    DieWithUs(*child);
    child->start("sleep", {"30"});
    ASSERT_TRUE(child->waitForStarted());
    const int pid = int(child->processId());

    StopChild(std::move(child), 60000);

    EXPECT_TRUE(WaitUntil([pid] { return ProcessState(pid).isEmpty(); }));
}
