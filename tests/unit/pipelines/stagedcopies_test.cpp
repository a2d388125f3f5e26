#include "pipelinefixture.h"

#include "core/stagedcopies.h"

#include <QProcess>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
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

// The same with a real kill: a process copying its result into a folder on
// another file system is killed with SIGKILL during the copy; the next job
// in that folder leaves no hidden file behind.
TEST_F(PipelineTest, AKilledCopyToAnotherFileSystemLeavesNothingAfterTheNextJob) {
    QTemporaryDir elsewhere("/dev/shm/tavrix-test-XXXXXX");
    struct stat there {};
    struct stat here {};
    if (!elsewhere.isValid() || ::stat(QFile::encodeName(elsewhere.path()), &there) != 0 ||
        ::stat(QFile::encodeName(user.path()), &here) != 0 || there.st_dev == here.st_dev)
        GTEST_SKIP() << "no second file system: /dev/shm is missing or on the same one";
    // A large download that costs nothing to make: holes on tmpfs.
    const QString download = elsewhere.path() + "/tin.MP4";
    QFile file(download);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(qint64(256) << 20));
    file.close();

    // Watched with a blocking inotify read, so that the kill comes while the
    // copy has only begun.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(user.path()), IN_CREATE), 0);
    QProcess copying;
    copying.start(TAVRIX_BINARY_DIR "/tests/transfer-run", {"--move-only", download, user.path()});
    ASSERT_TRUE(copying.waitForStarted());
    bool killed = false;
    alignas(inotify_event) char events[4096];
    pollfd ready{watch, POLLIN, 0};
    while (!killed && ::poll(&ready, 1, 20000) > 0) {
        const ssize_t n = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; n > 0 && at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            if (event->len > 0 && QByteArray(event->name).startsWith(".tavrix-")) {
                ::kill(pid_t(copying.processId()), SIGKILL);
                killed = true;
            }
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    ASSERT_TRUE(copying.waitForFinished());
    ASSERT_TRUE(killed) << "the copy never began";
    ASSERT_EQ(QDir(user.path()).entryList({".tavrix-*.part"}, QDir::Files | QDir::Hidden).size(),
              1);

    start(video(clipUrl(), 0));
    EXPECT_EQ(waitForEnd().status, JobResult::Status::Done);
    EXPECT_EQ(userFiles(), QStringList{"Clip.MP4"});
}
