#include "pageanalysis/ytdlpformats.h"
#include "pageanalysis/ytdlpprogram.h"
#include "pageanalysis/ytdlprun.h"
#include "ytdlpfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

namespace {

QStringList Lines(const QString &file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

struct Ending {
    const char *name;
    const char *program; // "standin", or a path
    const char *mode;
    int timeLimitMs;
    qsizetype maxOutput;
    const char *error;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Ending &e, std::ostream *os) {
    *os << e.name;
}

class YtdlpEnding : public ::testing::TestWithParam<Ending> {};

} // namespace

// Every way yt-dlp can let us down ends the job with the cause in words.
TEST_P(YtdlpEnding, EndsWithItsCause) {
    const Ending &e = GetParam();
    QTemporaryDir emptyPath;
    const QByteArray program =
        e.program == QByteArray("standin") ? StandinProgram().toUtf8() : QByteArray(e.program);
    ScopedEnv ytdlp("TAVRIX_YTDLP", program);
    std::optional<ScopedEnv> path;
    if (program.isEmpty())
        path.emplace("PATH", emptyPath.path().toUtf8()); // no yt-dlp there
    ScopedEnv mode("YTDLP_STANDIN_MODE", e.mode);
    YtdlpExtract job;
    job.setTimeLimit(e.timeLimitMs);
    job.setMaxOutput(e.maxOutput);
    const YtdlpExtractResult r = RunExtract(job, "http://127.0.0.1:1/watch?v=x", 20000);
    EXPECT_EQ(r.status, JobResult::Status::Failed);
    EXPECT_EQ(r.cause, QString::fromUtf8(e.error));
    EXPECT_TRUE(r.json.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Standin, YtdlpEnding,
    ::testing::Values(
        Ending{"Missing", "/nonexistent/yt-dlp", "json", 60000, 1 << 20,
               "yt-dlp not found at /nonexistent/yt-dlp (TAVRIX_YTDLP)"},
        Ending{"NotOnPath", "", "json", 60000, 1 << 20,
               "yt-dlp not found: pages of other sites need it"},
        Ending{"ErrorLine", "standin", "error", 60000, 1 << 20, "ERROR: This video is unavailable"},
        Ending{"ExitCode", "standin", "exit", 60000, 1 << 20,
               "ytdlp-standin.sh ended with exit code 3"},
        Ending{"Garbage", "standin", "garbage", 60000, 1 << 20,
               "yt-dlp printed something that is not JSON (illegal value)"},
        Ending{"Flood", "standin", "flood", 60000, 1 << 20, "yt-dlp printed more than 1 MiB"},
        Ending{"Hang", "standin", "hang", 500, 1 << 20, "yt-dlp did not answer within 0.5 s"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(YtdlpExtractTest, CancelEndsTheProgramAndItsChildrenAtOnce) {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
    ScopedEnv mode("YTDLP_STANDIN_MODE", "hang");
    ScopedEnv pid("YTDLP_STANDIN_PID", pidFile.toUtf8());
    YtdlpExtract job;
    // Cancel once the stand-in's child runs.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &job, [&] {
        if (!Lines(pidFile).isEmpty())
            job.cancel();
    });
    poll.start(20);
    QElapsedTimer clock;
    clock.start();
    const YtdlpExtractResult r = RunExtract(job, "http://127.0.0.1:1/v", 20000);
    EXPECT_EQ(r.status, JobResult::Status::Cancelled);
    EXPECT_LT(clock.elapsed(), 10000);
    const pid_t child = Lines(pidFile).value(0).toInt();
    ASSERT_GT(child, 0);
    EXPECT_TRUE(EndsSoon(child));
}

// The address is one argument after "--", whatever it holds, and the user's
// yt-dlp configuration is ignored; the version is logged by the first job of
// the run only.
TEST(YtdlpExtractTest, AsksWithAnArgumentVectorAndLogsTheVersionOnce) {
    QTemporaryDir dir;
    const QString argsFile = dir.filePath("args");
    // A copy of its own: no earlier job of this process has asked it.
    const QString program = dir.filePath("yt-dlp");
    ASSERT_TRUE(QFile::copy(StandinProgram(), program));
    ASSERT_TRUE(QFile::copy(QFileInfo(StandinProgram()).dir().filePath("bigsite.json"),
                            dir.filePath("bigsite.json")));
    ScopedEnv ytdlp("TAVRIX_YTDLP", program.toUtf8());
    ScopedEnv args("YTDLP_STANDIN_ARGS", argsFile.toUtf8());
    ScopedEnv base("YTDLP_STANDIN_BASE", "http://127.0.0.1:9");
    const QString url =
        "http://127.0.0.1:9/v --exec=x?a=1&b=$(touch " + dir.filePath("pwned") + ");c='d' \"e\"";
    QStringList log;
    for (int run = 0; run < 2; ++run) {
        YtdlpExtract job;
        QObject::connect(&job, &YtdlpExtract::logLine, [&](const QString &l) { log << l; });
        const YtdlpExtractResult r = RunExtract(job, url);
        ASSERT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
        EXPECT_EQ(r.info.value("id").toString(), "standin0001");
        EXPECT_TRUE(r.json.startsWith("{"));
        EXPECT_EQ(Lines(argsFile),
                  QStringList({"--ignore-config", "--dump-single-json", "--flat-playlist",
                               "--no-playlist", "--no-warnings", "--", url}));
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
    // What is not an http or https address is never handed over.
    QFile::remove(argsFile);
    for (const QString &other : {QString("--exec=x http://127.0.0.1:9/v"),
                                 QString("file:///etc/passwd"), QString("127.0.0.1:9/v")}) {
        YtdlpExtract job;
        const YtdlpExtractResult r = RunExtract(job, other);
        EXPECT_EQ(r.status, JobResult::Status::Failed) << other.toStdString();
        EXPECT_EQ(r.cause, "the page's address is not http or https");
        EXPECT_FALSE(QFile::exists(argsFile)) << other.toStdString();
    }
    // From the answer itself: no run of "yt-dlp --version".
    EXPECT_EQ(log.filter("yt-dlp 2099.01.01 (").size(), 1) << log.join('\n').toStdString();
    EXPECT_EQ(log.filter("--dump-single-json").size(), 2);
}

// An address with credentials never reaches the command line, which every
// local user can read: yt-dlp reads it as the one line of its standard input,
// a line break in it encoded so it stays one address.
TEST(YtdlpExtractTest, AnAddressWithCredentialsGoesOnStandardInput) {
    QTemporaryDir dir;
    const QString argsFile = dir.filePath("args");
    ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
    ScopedEnv args("YTDLP_STANDIN_ARGS", argsFile.toUtf8());
    ScopedEnv mode("YTDLP_STANDIN_MODE", "players"); // answers only a player's own address
    ScopedEnv base("YTDLP_STANDIN_BASE", "http://127.0.0.1:9");
    for (const QString url : {"http://tavrix:Pa55w0rd@127.0.0.1:9/player/3",
                              "http://tavrix:Pa55w0rd@127.0.0.1:9/player/3?a=1\n#b"}) {
        SCOPED_TRACE(url.toStdString());
        QStringList log;
        YtdlpExtract job;
        QObject::connect(&job, &YtdlpExtract::logLine, [&](const QString &l) { log << l; });
        const YtdlpExtractResult r = RunExtract(job, url);
        ASSERT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
        EXPECT_EQ(r.info.value("id").toString(), "standin0001");
        EXPECT_EQ(Lines(argsFile),
                  QStringList({"--ignore-config", "--dump-single-json", "--flat-playlist",
                               "--no-playlist", "--no-warnings", "--batch-file", "/dev/stdin"}));
        EXPECT_EQ(YtdlpExtractCommand(url).input.count('\n'), 1);
        EXPECT_FALSE(log.join('\n').contains("Pa55w0rd")) << log.join('\n').toStdString();
    }
}

namespace {

struct Page {
    const char *name;
    const char *path;
    QStringList labels;
    bool ownTransfer;
    QByteArray title;
};

void PrintTo(const Page &p, std::ostream *os) {
    *os << p.name;
}

class RealYtdlp : public ::testing::TestWithParam<Page> {
protected:
    void SetUp() override {
        if (FindYtdlp(&why).isEmpty())
            GTEST_SKIP() << why.toStdString();
        media = ServeYtdlpSite(server);
        ASSERT_FALSE(media.isEmpty());
    }
    QString why;
    QString media;
    MediaServer server;
};

} // namespace

// Debian's yt-dlp reads the three kinds of test page with its generic
// extractor, offline; the quality list follows from what it prints.
TEST_P(RealYtdlp, ReadsTheTestPage) {
    const Page &p = GetParam();
    YtdlpExtract job;
    const YtdlpExtractResult r = RunExtract(job, server.base() + p.path);
    ASSERT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
    const YtdlpMedia m = ReadYtdlpMedia(r.info);
    QStringList labels;
    for (const YtdlpQuality &q : m.qualities) {
        labels << q.label();
        EXPECT_FALSE(q.audio) << q.label().toStdString();
        EXPECT_EQ(ForOwnTransfer(q.video), p.ownTransfer) << q.video.protocol.toStdString();
        EXPECT_TRUE(q.video.url.startsWith(server.base().toUtf8() + "/media/"));
    }
    EXPECT_EQ(labels, p.labels);
    EXPECT_EQ(m.title, p.title);
}

INSTANTIATE_TEST_SUITE_P(
    Generic, RealYtdlp,
    ::testing::Values(
        Page{"Html5",
             "/html5.html",
             {"360p - MP4", "240p - MP4", "120p - WebM"},
             true,
             "Test Card-Sources & Tone (1)"},
        Page{"Hls", "/hls.html", {"360p - MP4", "240p - MP4"}, false, "HLS Test Card (1)"},
        Page{"Direct", "/media/clip240.mp4", {"Medium - MP4"}, true, "clip240"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(YtdlpExtractTest, RealYtdlpOnAPageWithoutMediaGivesItsOwnError) {
    QString why;
    if (FindYtdlp(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    MediaServer server;
    ASSERT_TRUE(server.listen());
    server.add(
        "/plain.html",
        {"<html><head><title>x</title></head><body>text</body></html>", "text/html", {}, {}, 0});
    YtdlpExtract job;
    const YtdlpExtractResult r = RunExtract(job, server.base() + "/plain.html");
    EXPECT_EQ(r.status, JobResult::Status::Failed);
    EXPECT_TRUE(r.cause.startsWith("ERROR: Unsupported URL: ")) << r.cause.toStdString();
}

// A cause is what yt-dlp's line says happened, without its tag, Python's
// exception and the request to report a bug.
TEST(YtdlpExtractTest, ACauseIsTheReadablePartOfYtdlpsLine) {
    const struct {
        const char *line;
        const char *cause;
    } cases[] = {
        {"ERROR: [generic] None: Unable to download webpage: HTTP Error 404: Not Found (caused by "
         "<HTTPError 404: 'Not Found'>); please report this issue on  "
         "https://github.com/yt-dlp/yt-dlp/issues?q= , filling out the appropriate issue "
         "template. Confirm you are on the latest version using  yt-dlp -U",
         "ERROR: Unable to download webpage: HTTP Error 404: Not Found"},
        {"ERROR: [standin] abc: This video is unavailable", "ERROR: This video is unavailable"},
        {"ERROR: Unsupported URL: http://127.0.0.1/x",
         "ERROR: Unsupported URL: http://127.0.0.1/x"},
        {"ERROR: [youtube] Sign in to confirm your age", "ERROR: Sign in to confirm your age"},
        {"ERROR: [generic] None: please report this issue on https://github.com/yt-dlp",
         "ERROR: [generic] None: please report this issue on https://github.com/yt-dlp"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadableYtdlpError(c.line), c.cause) << c.line;
}
