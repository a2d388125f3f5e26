// Many addresses in one yt-dlp run: the real yt-dlp on loopback pages.
#include "pageanalysis/ytdlpbatch.h"
#include "pageanalysis/ytdlpprogram.h"
#include "ytdlpfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <unistd.h>

namespace {

QByteArray Page(const QByteArray &title) {
    return "<!DOCTYPE html><html><head><title>" + title +
           "</title></head><body><video src=\"/media/clip240.mp4\"></video></body></html>";
}

// The processes whose parent is this one.
QList<pid_t> Children() {
    QList<pid_t> found;
    const QString self = QString::number(::getpid());
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...: the name may hold spaces, the fields after it not.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1) == self.toLatin1())
            found << pid.toInt();
    }
    return found;
}

class YtdlpBatchTest : public ::testing::Test {
protected:
    MediaServer server;
    QString program;
    YtdlpBatch batch;
    std::map<QString, YtdlpBatchAnswer> answers; // by path
    int asked = 0;

    void SetUp() override {
        QString why;
        program = FindYtdlp(&why);
        if (program.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_FALSE(ServeYtdlpSite(server).isEmpty());
        server.add("/a.html", {Page("Video A"), "text/html", {}, {}, 0});
        server.add("/b.html", {Page("Video B"), "text/html", {}, {}, 0});
        server.add("/slow.html", {Page("Slow video"), "text/html", {}, {}, 15000});
    }
    YtdlpBatch::Ticket read(const QString &path, int limitMs = 30000) {
        ++asked;
        return batch.read(program, server.base() + path, {}, limitMs, &batch,
                          [this, path](const YtdlpBatchAnswer &a) { answers[path] = a; });
    }
    void waitForAnswers(int count) {
        QElapsedTimer clock;
        clock.start();
        while (int(answers.size()) < count && clock.elapsed() < 60000)
            QTest::qWait(20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString title(const QString &path) {
        return QJsonDocument::fromJson(answers[path].json).object().value("title").toString();
    }
    bool requested(const QByteArray &path) const { return server.requests.contains("GET " + path); }
};

} // namespace

// Addresses asked for together share one run; each gets its own answer, a
// missing page its own failure in yt-dlp's readable words.
TEST_F(YtdlpBatchTest, OneRunAnswersEachAddressApart) {
    read("/a.html");
    read("/missing.html");
    read("/b.html");
    read("/html5.html");
    waitForAnswers(asked);
    EXPECT_EQ(batch.runsStarted(), 1);
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers["/a.html"].status, JobResult::Status::Done);
    EXPECT_TRUE(title("/a.html").startsWith("Video A")) << title("/a.html").toStdString();
    EXPECT_TRUE(title("/b.html").startsWith("Video B")) << title("/b.html").toStdString();
    EXPECT_EQ(answers["/html5.html"].status, JobResult::Status::Done);
    const YtdlpBatchAnswer &missing = answers["/missing.html"];
    EXPECT_EQ(missing.status, JobResult::Status::Failed);
    EXPECT_TRUE(missing.cause.startsWith("ERROR: ")) << missing.cause.toStdString();
    EXPECT_TRUE(missing.cause.contains("HTTP Error 404: Not Found")) << missing.cause.toStdString();
    EXPECT_FALSE(missing.cause.contains("report")) << missing.cause.toStdString();
    EXPECT_TRUE(Children().isEmpty());
}

// An address over its own time limit fails alone, counted from when yt-dlp
// starts on it; the addresses after it are read by a run started again.
TEST_F(YtdlpBatchTest, AnAddressOverItsTimeFailsAloneAndTheRestAreRead) {
    read("/a.html");
    read("/slow.html", 1000);
    read("/b.html");
    QElapsedTimer clock;
    clock.start();
    waitForAnswers(asked);
    EXPECT_LT(clock.elapsed(), 12000); // the slow page was not waited for
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers["/a.html"].status, JobResult::Status::Done);
    EXPECT_EQ(answers["/b.html"].status, JobResult::Status::Done);
    const YtdlpBatchAnswer &slow = answers["/slow.html"];
    EXPECT_EQ(slow.status, JobResult::Status::Failed);
    EXPECT_TRUE(slow.timedOut);
    EXPECT_EQ(slow.cause, "yt-dlp did not answer within 1 s");
    EXPECT_EQ(batch.runsStarted(), 2);
    EXPECT_TRUE(Children().isEmpty());
}

// A read cancelled while yt-dlp is on it is never answered, and the others
// are; a read cancelled before its turn is not waited for. A batch that
// goes mid-read leaves no process behind.
TEST_F(YtdlpBatchTest, CancelEndsOneReadAndNoChildOutlivesTheBatch) {
    const YtdlpBatch::Ticket slow = read("/slow.html");
    read("/a.html");
    const YtdlpBatch::Ticket later = read("/b.html");
    batch.cancel(later);
    QElapsedTimer clock;
    clock.start();
    while (!requested("/slow.html") && clock.elapsed() < 20000)
        QTest::qWait(10);
    ASSERT_TRUE(requested("/slow.html"));
    batch.cancel(slow);
    waitForAnswers(1);
    QTest::qWait(200); // nothing more comes
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers["/a.html"].status, JobResult::Status::Done);
    EXPECT_LT(clock.elapsed(), 12000); // the slow page was not waited for
    EXPECT_TRUE(Children().isEmpty());

    {
        YtdlpBatch gone;
        gone.read(program, server.base() + "/slow.html", {}, 30000, &gone,
                  [](const YtdlpBatchAnswer &) { ADD_FAILURE() << "answered after it went"; });
        server.requests.clear();
        while (!requested("/slow.html") && clock.elapsed() < 30000)
            QTest::qWait(10);
        ASSERT_FALSE(Children().isEmpty());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Children().isEmpty());
}

// A program that cannot read fails every read of its run with the cause,
// once: none is tried again address by address.
TEST_F(YtdlpBatchTest, ARunThatCannotReadFailsEachReadWithItsCause) {
    const struct {
        const char *name;
        QString program;
        QStringList arguments;
        const char *cause;
    } cases[] = {
        {"missing", "/nonexistent/yt-dlp", {}, "/nonexistent/yt-dlp could not be started"},
        {"options refused", program, {"--no-such-option"}, "ended with exit code 2: "},
    };
    for (const auto &c : cases) {
        YtdlpBatch one;
        std::map<QString, YtdlpBatchAnswer> got;
        for (const QString path : {"/a.html", "/b.html"})
            one.read(c.program, server.base() + path, c.arguments, 30000, &one,
                     [&got, path](const YtdlpBatchAnswer &a) { got[path] = a; });
        QElapsedTimer clock;
        clock.start();
        while (got.size() < 2 && clock.elapsed() < 30000)
            QTest::qWait(20);
        ASSERT_EQ(got.size(), 2u) << c.name;
        for (const auto &[path, answer] : got) {
            EXPECT_EQ(answer.status, JobResult::Status::Failed) << c.name;
            EXPECT_TRUE(answer.cause.contains(c.cause))
                << c.name << ": " << answer.cause.toStdString();
        }
        EXPECT_EQ(one.runsStarted(), 1) << c.name;
    }
}
