// tavrix-cli and the history: a page of several run again downloads only
// what is not there, yt-dlp's archive files go in and out, and the database
// survives a kill mid-write and a damaged file.
#include "clifixture.h"
#include "otherpages.h"
#include "pageanalysis/ytdlpprogram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <csignal>

namespace {

class CliHistoryTest : public CliTest {
protected:
    QJsonArray entries() {
        const CliRun r = run({"history", "--json"});
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        return QJsonDocument::fromJson(r.out).object().value("entries").toArray();
    }
    QString database() const { return stateDir() + "/history.sqlite"; }
};

} // namespace

TEST_F(CliHistoryTest, APageRunAgainDownloadsOnlyWhatIsNotThere) {
    QString why;
    if (FindYtdlp(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString page = site.baseUrl() + DemoSeveralPath();
    const CliRun first = run({"download", page, "--to", userDir()});
    ASSERT_EQ(first.exitCode, 0) << first.err.constData();
    const QStringList files = first.outText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(files.size(), 3);
    ASSERT_EQ(entries().size(), 3);

    const CliRun again = run({"download", page, "--to", userDir()});
    ASSERT_EQ(again.exitCode, 0) << again.err.constData();
    EXPECT_EQ(userFiles().size(), 3); // no Title(1) copies
    for (const QString &file : files)
        EXPECT_TRUE(again.errText().contains("already downloaded: " + file))
            << again.err.constData();

    ASSERT_TRUE(QFile::remove(files.at(1)));
    const CliRun third = run({"download", page, "--to", userDir()});
    ASSERT_EQ(third.exitCode, 0) << third.err.constData();
    EXPECT_EQ(userFiles().size(), 3);
    EXPECT_TRUE(QFileInfo::exists(files.at(1)));
    EXPECT_FALSE(third.errText().contains("already downloaded: " + files.at(1)));
    EXPECT_EQ(entries().size(), 4);

    // A single address keeps its Title(1) naming unless asked to skip.
    const CliRun single = run({"download", watchUrl(), "--to", userDir()});
    const CliRun twice = run({"download", watchUrl(), "--to", userDir()});
    ASSERT_EQ(twice.exitCode, 0) << twice.err.constData();
    EXPECT_NE(single.outText(), twice.outText());
    const CliRun skipped = run({"download", watchUrl(), "--to", userDir(), "--skip-downloaded"});
    ASSERT_EQ(skipped.exitCode, 0) << skipped.err.constData();
    EXPECT_TRUE(skipped.errText().contains("already downloaded: ")) << skipped.err.constData();
    EXPECT_EQ(userFiles().size(), 5);
}

TEST_F(CliHistoryTest, YtdlpArchivesGoInAndOutAndEntriesAreForgotten) {
    QFile archive(home.filePath("archive.txt"));
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.write("youtube abc123\n\nyoutube abc123\ngeneric clip\nbroken line here\n");
    archive.close();
    const CliRun in = run({"history", "--import", archive.fileName()});
    ASSERT_EQ(in.exitCode, 0) << in.err.constData();
    EXPECT_TRUE(in.errText().contains("2 videos imported")) << in.err.constData();
    const CliRun out = run({"history", "--export", "-"});
    ASSERT_EQ(out.exitCode, 0) << out.err.constData();
    EXPECT_EQ(out.outText(), "generic clip\nyoutube abc123\n");

    const QJsonArray all = entries();
    ASSERT_EQ(all.size(), 2);
    const CliRun found = run({"history", "abc123", "--json"});
    EXPECT_EQ(QJsonDocument::fromJson(found.out).object().value("entries").toArray().size(), 1);
    const QString id = QString::number(all.at(0).toObject().value("id").toInteger());
    EXPECT_EQ(run({"history", "--forget", id}).exitCode, 0);
    EXPECT_EQ(run({"history", "--forget", id}).exitCode, 1);
    EXPECT_EQ(entries().size(), 1);
    EXPECT_EQ(run({"history", "--forget", "all"}).exitCode, 0);
    EXPECT_EQ(entries().size(), 0);
    EXPECT_EQ(run({"history", "--forget", "x"}).exitCode, 2);
}

// A kill -9 in the middle of a large import leaves the database as it was
// before it or after it, never damaged; a damaged file is set aside and said.
TEST_F(CliHistoryTest, AKillMidWriteAndADamagedDatabase) {
    QFile archive(home.filePath("big.txt"));
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    for (int i = 0; i < 100000; ++i)
        archive.write("generic v" + QByteArray::number(i) + '\n');
    archive.close();
    ASSERT_EQ(run({"history", "--import", home.filePath("big.txt")}).exitCode, 0);
    const qsizetype before = entries().size();
    ASSERT_EQ(before, 100000);
    ASSERT_EQ(run({"history", "--forget", "all"}).exitCode, 0);
    for (const int killAfterMs : {200, 700}) {
        SCOPED_TRACE(killAfterMs);
        QProcess child;
        child.setProcessEnvironment(programEnvironment());
        child.start(TAVRIX_CLI, {"history", "--import", home.filePath("big.txt")});
        ASSERT_TRUE(child.waitForStarted());
        QTest::qWait(killAfterMs);
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
        const CliRun after = run({"history", "--json"});
        ASSERT_EQ(after.exitCode, 0) << after.err.constData();
        EXPECT_FALSE(after.errText().contains("damaged")) << after.err.constData();
        const qsizetype count =
            QJsonDocument::fromJson(after.out).object().value("entries").toArray().size();
        EXPECT_TRUE(count == 0 || count == 100000) << count;
        ASSERT_EQ(run({"history", "--forget", "all"}).exitCode, 0);
    }

    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(database() + suffix);
    QFile damaged(database());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(8192, 'x'));
    damaged.close();
    const CliRun r = run({"history"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.errText().contains("was damaged: it was set aside as")) << r.err.constData();
    const QStringList aside = QDir(stateDir()).entryList({"history.sqlite.damaged*"}, QDir::Files);
    EXPECT_EQ(aside.size(), 1) << QDir(stateDir()).entryList().join(' ').toStdString();
    EXPECT_EQ(entries().size(), 0);
}
