#include "pipelinefixture.h"

#include "core/stagedcopies.h"

#include <QProcess>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void Touch(const QString &path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("half a copy");
}

} // namespace

// A process killed while it copied into the user's folder (kill -9 leaves its
// hidden copy): the next job there removes it, and no live process's copy.
TEST_F(PipelineTest, AJobRemovesTheStagedCopiesOfDeadProcesses) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    const QString dead = user.path() + "/.tavrix-" + QString::number(child) + ".part";
    const QString live = user.path() + "/.tavrix-" + QString::number(::getpid()) + ".part";
    const QString link = user.path() + "/.tavrix-999999999.part";
    Touch(dead);
    Touch(live);
    ASSERT_TRUE(QFile::link(user.path() + "/elsewhere", link)); // not a file of ours: stays
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    start(video(clipUrl(), 0));
    EXPECT_EQ(waitForEnd().status, JobResult::Status::Done);
    EXPECT_FALSE(QFile::exists(dead));
    EXPECT_TRUE(QFile::exists(live));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}
