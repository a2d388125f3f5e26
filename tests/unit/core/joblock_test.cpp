#include "core/fileutil.h"
#include "core/joblock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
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
