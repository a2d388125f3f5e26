#include "pageanalysis/uyoutube.h"
#include "sitefixture.h"
#include "testreporter.h"
#include "watchpage.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>

namespace {

class Network : public SiteTest {};

quint16 ClosedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort(); // closed again when probe goes
}

TEST_F(Network, HttpGetReturnsAnyBody) {
    UYoutube y;
    site.addPage("/page", "hello page");
    EXPECT_EQ(y.HttpGet(url("/page")), "hello page");
    EXPECT_EQ(y.HttpGet(url("/page?redirects=3")), "hello page");
    EXPECT_EQ(y.HttpGet(url("/page?chunked=1&nolength=1")), "hello page");
    EXPECT_EQ(y.HttpGet(url("/page?status=404")), "Status 404\n"); // the status is not examined
    EXPECT_EQ(y.HttpGet(url("/page?status=400")), "Status 400\n");
    EXPECT_EQ(y.HttpGet(url("/page?status=503")), "Status 503\n");
    EXPECT_EQ(y.HttpGet(url("/missing")), "Not found\n");
    EXPECT_EQ(y.HttpGet(url("/bytes?size=100000")).size(), 100000);

    // No scheme, another scheme, nothing listening: empty, and nothing asked.
    const int asked = targets.size();
    EXPECT_TRUE(y.HttpGet(url("/page").mid(7)).isEmpty());
    EXPECT_TRUE(y.HttpGet("ftp://127.0.0.1/page").isEmpty());
    EXPECT_EQ(targets.size(), asked);
    EXPECT_TRUE(y.HttpGet("http://127.0.0.1:" + QByteArray::number(ClosedPort()) + "/x").isEmpty());
}

TEST_F(Network, AFetchThatDoesNotEndWellHasFailed) {
    // A stall, a cut-off body, a reset: an empty body, never part of a page,
    // and the cause in the log.
    UYoutube y;
    TestReporter r;
    y.MStat = &r;
    y.TimeoutMs = 500;
    site.addPage("/page", QByteArray(10000, 'p'));
    const struct {
        const char *query;
        const char *cause;
    } cases[] = {
        {"?stall=1", "Fetching the page failed: the server sent nothing for 1 s"},
        {"?truncate=1", "Fetching the page failed: "},
        {"?reset=1", "Fetching the page failed: "},
    };
    for (const auto &c : cases) {
        r.logLines.clear();
        QElapsedTimer t;
        t.start();
        EXPECT_TRUE(y.HttpGet(url(QString("/page") + c.query)).isEmpty()) << c.query;
        EXPECT_LT(t.elapsed(), 5000) << c.query;
        ASSERT_EQ(r.logLines.size(), 1) << c.query;
        EXPECT_TRUE(r.logLines[0].startsWith(c.cause)) << r.logLines[0].toStdString();
    }
}

TEST_F(Network, CheckeaUrlAnswers) {
    UYoutube y;
    y.TimeoutMs = 1000;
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
        EXPECT_EQ(y.CheckeaUrl(c.address), c.answers) << c.address.constData();
}

TEST_F(Network, CheckeaUrlNeverDownloadsTheBody) {
    UYoutube y;
    QElapsedTimer t;
    t.start();
    // A gigabyte at 1 MB/s: reading it would take a quarter of an hour.
    EXPECT_TRUE(y.CheckeaUrl(url("/bytes?size=1073741824&rate=1000000")));
    EXPECT_LT(t.elapsed(), 5000);
}

TEST_F(Network, ConcurrentTestsKeepTheirOrder) {
    UYoutube y;
    QByteArrayList addresses;
    QList<bool> expected;
    for (int i = 0; i < 20; ++i) {
        const bool ok = i % 3 != 0;
        // Later addresses answer sooner, so answers arrive out of order.
        addresses << url("/media/clip.mp4?n=" + QString::number(i) +
                         "&delay=" + QString::number(200 - 10 * i) + (ok ? "" : "&status=403"));
        expected << ok;
    }
    EXPECT_EQ(y.CheckeaUrls(addresses), expected);
    y.MaxParallelChecks = 1;
    EXPECT_EQ(y.CheckeaUrls(addresses.mid(0, 4)), expected.mid(0, 4));
}

TEST_F(Network, StartUrlsReadsTheDemoPage) {
    UYoutube y;
    TestReporter r;
    y.MStat = &r;
    ASSERT_TRUE(y.StartUrls(site.watchUrl()));
    EXPECT_EQ(y.DameTitle(), DemoWatchTitle());
    EXPECT_EQ(y.DameTip(), DemoWatchLabels());
    const QStringList urls = y.DameUrls();
    ASSERT_EQ(urls.size(), DemoWatchLabels().size());
    EXPECT_TRUE(urls[0].contains("itag=22") &&
                urls[0].endsWith("&title=DMS&signature=22B7.0DD4F1"));
    EXPECT_TRUE(urls[4].endsWith("signature=1700.C0FFEE")); // the trailing quote is gone
    EXPECT_EQ(r.statuses,
              QStringList({"STATUS : Checking URL...", "STATUS : Ready to Download..."}));
    EXPECT_TRUE(r.messages.isEmpty());
    EXPECT_EQ(count("/watch"), 1);
    EXPECT_EQ(count("/media/clip.mp4?itag=82"), 0); // unknown formats are not tested

    // Every listed address downloads.
    for (const QString &u : urls)
        EXPECT_EQ(y.HttpGet(u.toUtf8()).size(), 4096) << u.toStdString();
}

TEST_F(Network, StartUrlsTriesEightTimes) {
    UYoutube y;
    TestReporter r;
    y.MStat = &r;
    const QByteArray page = DemoWatchPage(site.baseUrl()).replace("%2Fmedia%2F", "%2Fgone%2F");
    site.addPage("/w", page);
    EXPECT_FALSE(y.StartUrls(url("/w?v=1")));
    EXPECT_EQ(count("/w?v=1"), 8);
    EXPECT_EQ(r.lastStatus(), "STATUS : No Video Found...");
    EXPECT_TRUE(y.DameTip().isEmpty());
    EXPECT_TRUE(y.DameUrls().isEmpty());
    EXPECT_TRUE(y.DameTitle().isEmpty());
    EXPECT_TRUE(r.messages.isEmpty());
}

TEST_F(Network, StartUrlsRejectsPagesThatAreNotWatchPages) {
    UYoutube y;
    TestReporter r;
    y.MStat = &r;
    // Not fetched at all (no scheme), and a short page: no notice.
    EXPECT_FALSE(y.StartUrls(site.watchUrl().mid(7)));
    site.addPage("/short", QByteArray(99, 'x'));
    EXPECT_FALSE(y.StartUrls(QString::fromUtf8(url("/short"))));
    EXPECT_TRUE(r.messages.isEmpty());
    // A page of 100 bytes without a watch link: the "failure" notice.
    site.addPage("/long", QByteArray(100, 'x'));
    EXPECT_FALSE(y.StartUrls(QString::fromUtf8(url("/long"))));
    EXPECT_EQ(r.messages, QStringList({"failure"}));
    EXPECT_EQ(r.lastStatus(), "STATUS : Checking URL...");
    EXPECT_EQ(count("/long"), 1);
}

TEST_F(Network, StartUrlsRetriesWhenAPageComesWithoutStreams) {
    // The first fetch finds no answering stream, the second does.
    UYoutube y;
    const QByteArray page = DemoWatchPage(site.baseUrl());
    site.addPage("/w", QByteArray(page).replace("%2Fmedia%2F", "%2Fgone%2F"));
    QObject::connect(&site, &DemoSite::requestReceived, &site,
                     [&](const QByteArray &, const QByteArray &target) {
                         if (target.startsWith("/gone/"))
                             site.addPage("/w", page);
                     });
    ASSERT_TRUE(y.StartUrls(QString::fromUtf8(url("/w?v=1"))));
    EXPECT_EQ(count("/w?v=1"), 2);
    EXPECT_EQ(y.DameTip(), DemoWatchLabels());
}

TEST_F(Network, CancelEndsACheckSoon) {
    // During the page fetch, and during the stream tests.
    const QByteArray page = DemoWatchPage(site.baseUrl());
    site.addPage("/slowpage", page);
    site.addPage("/slowstreams",
                 QByteArray(page).replace("%3Fitag%3D", "%3Fdelay%3D5000%26itag%3D"));
    for (const char *path : {"/slowpage?delay=5000", "/slowstreams"}) {
        UYoutube y;
        QTimer::singleShot(300, [&] { y.Cancel(); });
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(y.StartUrls(QString::fromUtf8(url(path)))) << path;
        EXPECT_LT(t.elapsed(), 2000) << path;
        EXPECT_TRUE(y.DameTip().isEmpty());
        EXPECT_EQ(count(path), 1);
    }
}

} // namespace
