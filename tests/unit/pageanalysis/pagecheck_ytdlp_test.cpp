// The check falls back on yt-dlp for pages without a stream map.
#include "checkwait.h"
#include "pageanalysis/pagecheck.h"
#include "pageanalysis/ytdlpprogram.h"
#include "qualityurls.h"
#include "testreporter.h"
#include "ytdlpfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Passes the page test (a watch link after the site's domain) but carries no stream map.
QByteArray WatchLikePage() {
    return "<html><head><title>Elsewhere</title></head><body><a "
           "href=\"http://www.youtube.com/watch?v=standin0001\">this video</a>, but no stream "
           "map on this page.</body></html>";
}

qsizetype Fetches(const MediaServer &server, const QByteArray &path) {
    return server.requests.count("GET " + path);
}

struct Checker {
    TestReporter reporter;
    PageCheck youtube;
    Checker() { youtube.reporter = &reporter; }
};

} // namespace

// Debian's yt-dlp reads an HTML5 page that fails the page test: its qualities
// and cleaned title fill the check, and no "failure" box appears.
TEST(CheckByYtdlpTest, AnHtml5PageIsReadByYtdlpInsteadOfFailing) {
    QString why;
    if (FindYtdlp(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    MediaServer server;
    const QString media = ServeYtdlpSite(server);
    ASSERT_FALSE(media.isEmpty());
    Checker c;
    ASSERT_TRUE(RunCheck(c.youtube, server.base() + "/html5.html").found());
    EXPECT_EQ(c.youtube.source(), "yt-dlp");
    EXPECT_EQ(c.youtube.title(), "Test Card-Sources & Tone (1)");
    EXPECT_EQ(QualityLabels(c.youtube.qualities()),
              (QStringList{"360p - MP4", "240p - MP4", "120p - WebM"}));
    ASSERT_EQ(QualityUrls(c.youtube.qualities()).size(), 3);
    EXPECT_EQ(QualityUrls(c.youtube.qualities()).at(0), server.base() + "/media/clip360.mp4");
    ASSERT_TRUE(c.youtube.ytdlpFound());
    EXPECT_FALSE(c.youtube.ytdlpFound()->json.isEmpty());
    EXPECT_TRUE(c.reporter.messages.isEmpty());
    EXPECT_EQ(c.reporter.lastStatus(), "STATUS : Ready to Download...");
}

// A page that passes the page test but lists no stream is fetched once, not
// eight times, when yt-dlp is there to ask; a stream-map check afterwards
// forgets what yt-dlp found.
TEST(CheckByYtdlpTest, APageWithoutStreamMapIsFetchedOnceThenAskedOfYtdlp) {
    MediaServer server;
    ASSERT_TRUE(server.listen());
    server.add("/watchlike.html", {WatchLikePage(), "text/html", {}, {}, 0});
    ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
    ScopedEnv base("YTDLP_STANDIN_BASE", server.base().toUtf8());
    Checker c;
    ASSERT_TRUE(RunCheck(c.youtube, server.base() + "/watchlike.html").found());
    EXPECT_EQ(Fetches(server, "/watchlike.html"), 1);
    EXPECT_EQ(c.youtube.source(), "yt-dlp");
    EXPECT_FALSE(c.youtube.qualities().isEmpty());
    EXPECT_FALSE(c.youtube.title().isEmpty());

    ScopedEnv mode("YTDLP_STANDIN_MODE", "error");
    EXPECT_FALSE(RunCheck(c.youtube, server.base() + "/watchlike.html").found());
    EXPECT_FALSE(c.youtube.ytdlpFound());
    EXPECT_EQ(c.youtube.source(), "stream map");
}

namespace {

struct Failing {
    const char *name;
    const char *program; // "standin" or a path
    const char *mode;
    bool watchLike; // the page passes the page test
    const char *cause;
    const char *outcome; // the "failure" box, or the last status
    qsizetype fetches;   // of the page
    bool final;          // a second run would meet the same answer
};

void PrintTo(const Failing &f, std::ostream *os) {
    *os << f.name;
}

class CheckByYtdlpFails : public ::testing::TestWithParam<Failing> {};

} // namespace

// Without yt-dlp, or when it finds nothing, the outcome is the old one plus
// one log line with the cause.
TEST_P(CheckByYtdlpFails, GivesTheOldOutcomeAndTheCause) {
    const Failing &f = GetParam();
    MediaServer server;
    ASSERT_TRUE(server.listen());
    const QByteArray plain(200, 'x');
    server.add(
        "/page.html",
        {f.watchLike ? WatchLikePage() : "<html>" + plain + "</html>", "text/html", {}, {}, 0});
    const QByteArray program =
        QByteArray(f.program) == "standin" ? StandinProgram().toUtf8() : QByteArray(f.program);
    ScopedEnv ytdlp("TAVRIX_YTDLP", program);
    ScopedEnv mode("YTDLP_STANDIN_MODE", f.mode);
    Checker c;
    c.youtube.TimeoutMs = 2000;
    const CheckResult result = RunCheck(c.youtube, server.base() + "/page.html");
    EXPECT_EQ(result.status, CheckStatus::NotFound);
    EXPECT_EQ(result.final, f.final);
    EXPECT_EQ(result.cause, c.reporter.logLines.value(c.reporter.logLines.size() - 1));
    EXPECT_EQ(c.reporter.logLines.count(QString::fromUtf8(f.cause)), 1)
        << c.reporter.logLines.join('\n').toStdString();
    if (QByteArray(f.outcome) == "failure")
        EXPECT_EQ(c.reporter.messages, QStringList{"failure"});
    else
        EXPECT_EQ(c.reporter.lastStatus(), QString::fromUtf8(f.outcome))
            << c.reporter.logLines.join('\n').toStdString();
    EXPECT_TRUE(c.youtube.qualities().isEmpty());
    EXPECT_EQ(Fetches(server, "/page.html"), f.fetches);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, CheckByYtdlpFails,
    ::testing::Values(Failing{"Missing", "/nonexistent/yt-dlp", "json", false,
                              "yt-dlp not found at /nonexistent/yt-dlp (TAVRIX_YTDLP)", "failure",
                              1, false},
                      Failing{"ItsError", "standin", "error", false,
                              "ERROR: This video is unavailable", "failure", 1, true},
                      Failing{"ItsErrorOnAWatchPage", "standin", "error", true,
                              "ERROR: This video is unavailable", "STATUS : No Video Found...", 1,
                              false},
                      // Without yt-dlp the eight attempts stay as they were.
                      Failing{"MissingOnAWatchPage", "/nonexistent/yt-dlp", "json", true,
                              "yt-dlp not found at /nonexistent/yt-dlp (TAVRIX_YTDLP)",
                              "STATUS : No Video Found...", 8, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Cancel (the window's Cancel or Close) ends a running yt-dlp and its
// children at once, with no "failure" box.
TEST(CheckByYtdlpTest, CancelEndsARunningYtdlpAtOnce) {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    MediaServer server;
    ASSERT_TRUE(server.listen());
    server.add("/page.html", {"<html>" + QByteArray(200, 'x') + "</html>", "text/html", {}, {}, 0});
    ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
    ScopedEnv mode("YTDLP_STANDIN_MODE", "hang");
    ScopedEnv pid("YTDLP_STANDIN_PID", pidFile.toUtf8());
    Checker c;
    ASSERT_TRUE(c.youtube.start(server.base() + "/page.html"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile(pidFile).size() > 0; }, 10000));
    std::optional<CheckResult> end;
    QObject::connect(&c.youtube, &PageCheck::finished, [&](const CheckResult &r) { end = r; });
    c.youtube.cancel();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, CheckStatus::Cancelled);
    EXPECT_TRUE(c.reporter.messages.isEmpty());
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const pid_t child = f.readAll().trimmed().toInt();
    ASSERT_GT(child, 0);
    EXPECT_TRUE(EndsSoon(child));
}
