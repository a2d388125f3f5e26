#include "core/fileutil.h"
#include "core/joblock.h"
#include "core/joblockwait.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A private temporary folder of the test's own, and job.lock in it.
class JobLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("TMPDIR", root.path().toUtf8());
        tempFolder = PrivateTempFolder();
    }
    void TearDown() override { qunsetenv("TMPDIR"); }

    void writeLock(const QByteArray &content, qint64 ageMs) {
        QFile f(tempFolder + "job.lock");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        const QDateTime then = QDateTime::currentDateTime().addMSecs(-ageMs);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(then, QFileDevice::FileModificationTime);
    }

    // Acquires with a wait of at most `rounds` pauses, as a front end waits;
    // counts the busy answers that started a wait.
    bool acquire(JobLock &lock, int rounds = 5) {
        JobLock::Attempt attempt = lock.tryAcquire();
        if (attempt == JobLock::Attempt::Busy)
            ++notices;
        while (attempt == JobLock::Attempt::Busy && rounds-- > 0) {
            QTest::qWait(JobLock::kRetryMs);
            attempt = lock.tryAcquire();
        }
        return attempt == JobLock::Attempt::Held;
    }

    QTemporaryDir root;
    QString tempFolder;
    int notices = 0;
};

// The process id of a child that has ended and been reaped.
qint64 DeadPid() {
    QProcess p;
    p.start("true", {});
    p.waitForStarted();
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

} // namespace

TEST_F(JobLockTest, StaleLocksAreTakenOverWithoutWaiting) {
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    struct Case {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"empty", ""},
        {"garbage", "zzzz\n\x01\x02"},
        {"owner gone", QByteArray::number(DeadPid()) + "\ntavrix-cli\n" + host + "\n"},
        {"another machine's owner", QByteArray::number(::getpid()) + "\ntavrix\nelsewhere\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeLock(c.content, 60000);
        notices = 0;
        JobLock lock;
        EXPECT_TRUE(acquire(lock));
        EXPECT_EQ(notices, 0);
    }
}

TEST_F(JobLockTest, AFreshUnreadableLockIsGivenAMomentThenTakenOver) {
    // Its owner may be about to fill it in.
    writeLock("", 0);
    JobLock lock;
    EXPECT_TRUE(acquire(lock, 50));
    EXPECT_EQ(notices, 1);
}

TEST_F(JobLockTest, ALiveOwnerIsWaitedForUntilToldToStop) {
    QLockFile owner(tempFolder + "job.lock"); // this process, alive
    ASSERT_TRUE(owner.tryLock(0));
    JobLock lock;
    EXPECT_FALSE(acquire(lock, 3));
    EXPECT_EQ(notices, 1);
    owner.unlock();
    EXPECT_TRUE(acquire(lock, 0));
}

TEST_F(JobLockTest, TheHolderRemovesWhatAKilledJobLeft) {
    for (const char *name : {"tin.MP4", "tin.MP4.part", "vou.avi", "aoun.mp3"}) {
        QFile f(tempFolder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    JobLock lock;
    ASSERT_TRUE(acquire(lock));
    EXPECT_EQ(QDir(tempFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"job.lock"});
}

TEST_F(JobLockTest, JobsOfOneProcessShareTheLockAndKeepEachOthersFiles) {
    auto first = std::make_unique<JobLock>();
    ASSERT_TRUE(acquire(*first));
    QFile running(tempFolder + "tin.MP4"); // the first job's download
    ASSERT_TRUE(running.open(QIODevice::WriteOnly));
    running.close();

    auto second = std::make_unique<JobLock>();
    ASSERT_EQ(second->tryAcquire(), JobLock::Attempt::Held);
    EXPECT_TRUE(QFileInfo::exists(tempFolder + "tin.MP4"));

    // Another process is kept out while either job runs, and let in after both.
    QLockFile other(tempFolder + "job.lock");
    first.reset();
    EXPECT_FALSE(other.tryLock(0));
    second.reset();
    EXPECT_TRUE(other.tryLock(0));
}

// The waiter says once that it waits, holds the lock once the owner lets go,
// and a stopped wait ends without a word.
TEST_F(JobLockTest, TheWaiterSaysItWaitsThenHoldsTheLock) {
    QLockFile owner(tempFolder + "job.lock"); // this process, alive
    ASSERT_TRUE(owner.tryLock(0));
    JobLockWait wait;
    QSignalSpy waiting(&wait, &JobLockWait::waiting);
    QSignalSpy held(&wait, &JobLockWait::held);
    QSignalSpy failed(&wait, &JobLockWait::failed);
    wait.start();
    ASSERT_TRUE(waiting.wait(5000));
    QTest::qWait(3 * JobLock::kRetryMs);
    EXPECT_EQ(waiting.count(), 1);
    EXPECT_EQ(held.count(), 0);

    wait.stop();
    owner.unlock();
    QTest::qWait(2 * JobLock::kRetryMs);
    EXPECT_EQ(held.count(), 0);

    ASSERT_TRUE(owner.tryLock(0));
    wait.start();
    ASSERT_TRUE(waiting.wait(5000));
    owner.unlock();
    ASSERT_TRUE(held.wait(5000));
    EXPECT_EQ(waiting.count(), 2);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(wait.lock().tryAcquire(), JobLock::Attempt::Held);
    EXPECT_FALSE(owner.tryLock(0)); // held until the waiter goes
}

TEST_F(JobLockTest, TheWaiterFailsWhenThereIsNoTemporaryFolder) {
    // A file where the temporary folder's parent should be.
    const QString file = root.path() + "/file";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    qputenv("TMPDIR", file.toUtf8());
    JobLockWait wait;
    QSignalSpy failed(&wait, &JobLockWait::failed);
    wait.start();
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_FALSE(failed.first().at(1).toString().isEmpty());
}
