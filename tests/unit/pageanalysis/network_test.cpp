#include "checkwait.h"
#include "pageanalysis/pagecheck.h"
#include "qualityurls.h"
#include "sitefixture.h"
#include "testreporter.h"
#include "watchpage.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>

namespace {

class Network : public SiteTest {};

quint16 ClosedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort(); // closed again when probe goes
}

TEST_F(Network, APageFetchReturnsAnyBody) {
    site.addPage("/page", "hello page");
    const struct {
        QString path;
        QByteArray body;
    } cases[] = {
        {"/page", "hello page"},
        {"/page?redirects=3", "hello page"},
        {"/page?chunked=1&nolength=1", "hello page"},
        {"/page?status=404", "Status 404\n"}, // the status is not examined
        {"/page?status=400", "Status 400\n"},
        {"/page?status=503", "Status 503\n"},
        {"/missing", "Not found\n"},
    };
    for (const auto &c : cases) {
        const PageFetchResult r = Fetch(url(c.path));
        EXPECT_EQ(r.body, c.body) << c.path.toStdString();
        EXPECT_TRUE(r.cause.isEmpty()) << r.cause.toStdString();
    }
    EXPECT_EQ(Fetch(url("/bytes?size=100000")).body.size(), 100000);
    const PageFetchResult refused =
        Fetch("http://127.0.0.1:" + QByteArray::number(ClosedPort()) + "/x");
    EXPECT_TRUE(refused.body.isEmpty());
    EXPECT_FALSE(refused.cause.isEmpty());
}

TEST_F(Network, AFetchThatDoesNotEndWellHasFailed) {
    // A stall, a cut-off body, a reset: an empty body, never part of a page,
    // and the cause.
    site.addPage("/page", QByteArray(10000, 'p'));
    FetchLimits limits;
    limits.silenceMs = 500;
    const struct {
        const char *query;
        const char *cause;
    } cases[] = {
        {"?stall=1", "the server sent nothing for 1 s"},
        {"?truncate=1", ""},
        {"?reset=1", ""},
    };
    for (const auto &c : cases) {
        QElapsedTimer t;
        t.start();
        const PageFetchResult r = Fetch(url(QString("/page") + c.query), limits);
        EXPECT_TRUE(r.body.isEmpty()) << c.query;
        EXPECT_LT(t.elapsed(), 5000) << c.query;
        EXPECT_FALSE(r.cause.isEmpty()) << c.query;
        EXPECT_TRUE(r.cause.startsWith(c.cause)) << r.cause.toStdString();
    }
}

TEST_F(Network, ReachabilityTestsAnswer) {
    const QByteArray mp4 = url("/media/clip.mp4");
    const struct {
        QByteArray address;
        bool answers;
    } cases[] = {
        {mp4, true},
        {mp4 + "?itag=22&title=DMS&signature=x", true},
        {mp4 + "?redirects=2", true},
        {mp4 + "?status=302", true},
        {mp4 + "?status=403", false},
        {mp4 + "?status=500", false},
        {url("/missing"), false},
        {mp4 + "?stall=1&delay=3000", false}, // no status before the time-out
        {"HTTP://" + mp4.mid(7), true},       // not prefixed again
        {mp4.mid(7), true},                   // "http://" put in front
        {"http://127.0.0.1:" + QByteArray::number(ClosedPort()) + "/x", false},
        {"", false},
        {"ftp://127.0.0.1/x", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Probe({c.address}, 16, 1000), QList<bool>{c.answers}) << c.address.constData();
    EXPECT_TRUE(Probe({}).isEmpty());
}

TEST_F(Network, AReachabilityTestNeverDownloadsTheBody) {
    QElapsedTimer t;
    t.start();
    // A gigabyte at 1 MB/s: reading it would take a quarter of an hour.
    EXPECT_EQ(Probe({url("/bytes?size=1073741824&rate=1000000")}), QList<bool>{true});
    EXPECT_LT(t.elapsed(), 5000);
}

TEST_F(Network, ConcurrentTestsKeepTheirOrder) {
    QByteArrayList addresses;
    QList<bool> expected;
    for (int i = 0; i < 20; ++i) {
        const bool ok = i % 3 != 0;
        // Later addresses answer sooner, so answers arrive out of order.
        addresses << url("/media/clip.mp4?n=" + QString::number(i) +
                         "&delay=" + QString::number(200 - 10 * i) + (ok ? "" : "&status=403"));
        expected << ok;
    }
    EXPECT_EQ(Probe(addresses), expected);
    EXPECT_EQ(Probe(addresses.mid(0, 4), 1), expected.mid(0, 4));
}

TEST_F(Network, ACheckReadsTheDemoPage) {
    PageCheck y;
    TestReporter r;
    y.reporter = &r;
    ASSERT_TRUE(RunCheck(y, site.watchUrl()).found());
    EXPECT_EQ(y.title(), DemoWatchTitle());
    EXPECT_EQ(QualityLabels(y.qualities()), DemoWatchLabels());
    const QStringList urls = QualityUrls(y.qualities());
    ASSERT_EQ(urls.size(), DemoWatchLabels().size());
    EXPECT_TRUE(urls[0].contains("itag=22") &&
                urls[0].endsWith("&title=DMS&signature=22B7.0DD4F1"));
    EXPECT_TRUE(urls[4].endsWith("signature=1700.C0FFEE")); // the trailing quote is gone
    EXPECT_EQ(r.statuses,
              QStringList({"STATUS : Checking URL...", "STATUS : Ready to Download..."}));
    EXPECT_TRUE(r.messages.isEmpty());
    EXPECT_EQ(count("/watch"), 1);
    EXPECT_EQ(count("/media/clip.mp4?itag=82"), 0); // unknown formats are not tested

    // Every listed address downloads (as media, which a page fetch refuses to read).
    QNetworkAccessManager manager;
    for (const QString &u : urls) {
        const std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(u))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 20000));
        EXPECT_EQ(reply->readAll().size(), 4096) << u.toStdString();
        EXPECT_TRUE(Fetch(u.toUtf8()).media) << u.toStdString();
    }
}

TEST_F(Network, ACheckTriesEightTimes) {
    PageCheck y;
    TestReporter r;
    y.reporter = &r;
    const QByteArray page = DemoWatchPage(site.baseUrl()).replace("%2Fmedia%2F", "%2Fgone%2F");
    site.addPage("/w", page);
    const CheckResult result = RunCheck(y, url("/w?v=1"));
    EXPECT_EQ(result.status, CheckStatus::NotFound);
    EXPECT_EQ(result.cause, "No stream could be listed in 8 attempts");
    EXPECT_FALSE(result.final); // the front ends try it again
    EXPECT_EQ(count("/w?v=1"), 8);
    EXPECT_EQ(r.lastStatus(), "STATUS : No Video Found...");
    EXPECT_TRUE(y.qualities().isEmpty());
    EXPECT_TRUE(y.title().isEmpty());
    EXPECT_TRUE(r.messages.isEmpty());
}

TEST_F(Network, ACheckRejectsPagesThatAreNotWatchPages) {
    PageCheck y;
    TestReporter r;
    y.reporter = &r;
    // No scheme, another scheme: nothing asked; nothing listening, a short
    // page: no notice. Each ends with its cause.
    site.addPage("/short", QByteArray(99, 'x'));
    const QString notFetched = "The page was not fetched: the address is not a complete http or "
                               "https address";
    const struct {
        QString address;
        QString cause;
    } cases[] = {
        {site.watchUrl().mid(7), notFetched},
        {"ftp://127.0.0.1/watch?v=1", notFetched},
        {"http://127.0.0.1:" + QString::number(ClosedPort()) + "/x",
         "Fetching the page failed: Connection refused"},
        {QString::fromUtf8(url("/short")),
         "The page was refused: 99 bytes are too short for a watch page"},
    };
    for (const auto &c : cases) {
        const CheckResult result = RunCheck(y, c.address);
        EXPECT_EQ(result.status, CheckStatus::NotFound);
        EXPECT_EQ(result.cause, c.cause) << c.address.toStdString();
    }
    EXPECT_EQ(count("/watch"), 0);
    EXPECT_TRUE(r.messages.isEmpty());
    // A page of 100 bytes without a watch link: the "failure" notice.
    site.addPage("/long", QByteArray(100, 'x'));
    EXPECT_FALSE(RunCheck(y, QString::fromUtf8(url("/long"))).found());
    EXPECT_EQ(r.messages, QStringList({"failure"}));
    EXPECT_EQ(r.lastStatus(), "STATUS : Checking URL...");
    EXPECT_EQ(count("/long"), 1);
}

TEST_F(Network, CancelWhileTheNoticeWaitsEndsTheCheckOnce) {
    // The window's notice waits for the user with the event loop running;
    // a Cancel meanwhile ends the check, and the refusal adds no second end.
    struct Cancelling : TestReporter {
        PageCheck *y = nullptr;
        void showMessage(const QString &text) override {
            TestReporter::showMessage(text);
            y->cancel();
        }
    } r;
    PageCheck y;
    r.y = &y;
    y.reporter = &r;
    site.addPage("/long", QByteArray(100, 'x'));
    QList<CheckResult> ends;
    QObject::connect(&y, &PageCheck::finished, [&](const CheckResult &e) { ends << e; });
    ASSERT_TRUE(y.start(QString::fromUtf8(url("/long"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ends.isEmpty(); }, 10000));
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].status, CheckStatus::Cancelled);
    EXPECT_EQ(r.messages, QStringList{"failure"});
}

TEST_F(Network, ACheckRetriesWhenAPageComesWithoutStreams) {
    // The first fetch finds no answering stream, the second does.
    PageCheck y;
    const QByteArray page = DemoWatchPage(site.baseUrl());
    site.addPage("/w", QByteArray(page).replace("%2Fmedia%2F", "%2Fgone%2F"));
    QObject::connect(&site, &DemoSite::requestReceived, &site,
                     [&](const QByteArray &, const QByteArray &target) {
                         if (target.startsWith("/gone/"))
                             site.addPage("/w", page);
                     });
    ASSERT_TRUE(RunCheck(y, QString::fromUtf8(url("/w?v=1"))).found());
    EXPECT_EQ(count("/w?v=1"), 2);
    EXPECT_EQ(QualityLabels(y.qualities()), DemoWatchLabels());
}

TEST_F(Network, CancelEndsACheckAtOnce) {
    // During the page fetch, and during the stream tests: finished() reports
    // the cancel before Cancel() returns, nothing of the run comes later, and
    // the next check runs as usual.
    const QByteArray page = DemoWatchPage(site.baseUrl());
    site.addPage("/slowpage", page);
    site.addPage("/slowstreams",
                 QByteArray(page).replace("%3Fitag%3D", "%3Fdelay%3D5000%26itag%3D"));
    const struct {
        const char *path;
        const char *waitFor; // the request that shows the step runs
    } cases[] = {{"/slowpage?delay=5000", "/slowpage"}, {"/slowstreams", "/media/clip"}};
    for (const auto &c : cases) {
        PageCheck y;
        TestReporter r;
        y.reporter = &r;
        QList<CheckResult> ends;
        QObject::connect(&y, &PageCheck::finished, [&](const CheckResult &e) { ends << e; });
        targets.clear();
        ASSERT_TRUE(y.start(QString::fromUtf8(url(c.path))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return count(c.waitFor) > 0; }, 5000)) << c.path;
        y.cancel();
        ASSERT_EQ(ends.size(), 1) << c.path;
        EXPECT_EQ(ends[0].status, CheckStatus::Cancelled);
        EXPECT_FALSE(y.running());
        EXPECT_TRUE(y.qualities().isEmpty());
        EXPECT_EQ(r.statuses, QStringList{"STATUS : Checking URL..."});
        EXPECT_TRUE(r.logLines.isEmpty()) << r.logLines.join('\n').toStdString();
        y.cancel(); // nothing runs: no second end
        EXPECT_EQ(ends.size(), 1);

        ASSERT_TRUE(y.start(site.watchUrl()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return ends.size() > 1; }, 30000));
        EXPECT_EQ(ends.size(), 2) << c.path;
        EXPECT_TRUE(ends.last().found());
        EXPECT_EQ(QualityLabels(y.qualities()), DemoWatchLabels());
        EXPECT_EQ(count(c.path), 1);
    }
}

} // namespace
