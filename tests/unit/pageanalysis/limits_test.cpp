#include "checkwait.h"
#include "pageanalysis/pagecheck.h"
#include "qualityurls.h"
#include "sitefixture.h"
#include "testreporter.h"
#include "watchpage.h"

#include <QElapsedTimer>
#include <QUrl>

// The bounds that keep a hostile page from holding a check or filling memory.
namespace {

class Limits : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        y.reporter = &r;
    }
    PageCheck y;
    TestReporter r;
};

TEST_F(Limits, APageOver16MiBIsRefusedWithItsCause) {
    constexpr qint64 bound = 16 * 1024 * 1024;
    const struct {
        QString query;
        bool kept;
    } cases[] = {
        {"/bytes?size=" + QString::number(bound), true},
        {"/bytes?size=" + QString::number(bound + 1), false},
        // Never ending, without a declared length: read up to the bound only.
        {"/bytes?size=60000000000&nolength=1", false},
        {"/bytes?size=" + QString::number(bound + 1) + "&chunked=1", false},
    };
    for (const auto &c : cases) {
        const PageFetchResult fetched = Fetch(url(c.query));
        EXPECT_EQ(fetched.body.size(), c.kept ? bound : 0) << c.query.toStdString();
        EXPECT_EQ(fetched.cause.toStdString(), c.kept ? "" : "the page is larger than 16 MiB")
            << c.query.toStdString();
    }
}

TEST_F(Limits, ATrickledPageEndsInTotalTimeNotOnlyInSilence) {
    y.FetchLimitMs = 2000; // the silence time-out (15 s) never fires: a byte a second
    site.addPage("/page", QByteArray(1000, 'p'));
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(RunCheck(y, QString::fromUtf8(url("/page?rate=1"))).found());
    EXPECT_LT(t.elapsed(), 4000);
    EXPECT_EQ(r.logLines,
              QStringList{"Fetching the page failed: the page did not arrive within 2 s"});
}

TEST_F(Limits, AWholeCheckEndsWithinItsTimeWhateverTheStreamsDo) {
    // Every stream answers 403 just before the silence time-out: eight attempts
    // would take eight rounds of that.
    y.TimeoutMs = 1000;
    y.RunLimitMs = 2500;
    const QByteArray page = DemoWatchPage(site.baseUrl());
    site.addPage("/w",
                 QByteArray(page).replace("%3Fitag%3D", "%3Fdelay%3D900%26status%3D403%26itag%3D"));
    QElapsedTimer t;
    t.start();
    const CheckResult result = RunCheck(y, QString::fromUtf8(url("/w?v=1")));
    EXPECT_FALSE(result.found()) << QualityUrls(y.qualities()).join('\n').toStdString();
    EXPECT_EQ(result.cause, "The check was given up after 2 s");
    EXPECT_LT(t.elapsed(), 4000);
    EXPECT_LT(count("/w?v=1"), 8);
    EXPECT_EQ(r.logLines.last(), "The check was given up after 2 s");
    EXPECT_TRUE(y.qualities().isEmpty());
}

TEST_F(Limits, ReachabilityTestsAreCappedAtTwiceTheSlots) {
    // 500 stream addresses over 13 formats: only 30 are asked for, the last
    // ones of each format first, and the list is what a full test gives.
    const QList<int> itags = {37, 22, 18, 46, 45, 44, 43, 38, 35, 34, 13, 17, 36};
    QByteArrayList entries;
    for (int i = 0; i < 500; ++i) {
        const QString address = site.baseUrl() + "/media/clip.mp4?n=" + QString::number(i) +
                                "&itag=" + QString::number(itags[i % itags.size()]);
        entries << "url=" + QUrl::toPercentEncoding(address) + "\\u0026sig=S" +
                       QByteArray::number(i);
    }
    site.addPage("/many", "<html><a href=\"http://www.youtube.com/watch?v=x\">x</a><script>"
                          "var a = {\"url_encoded_fmt_stream_map\": \"" +
                              entries.join(',') + "\"&amp;\"};</script></html>");
    ASSERT_TRUE(RunCheck(y, QString::fromUtf8(url("/many?v=1"))).found());
    EXPECT_EQ(count("/media/clip.mp4?n="), 30);
    EXPECT_TRUE(r.logLines.contains("The page lists 500 stream addresses; only 30 were tested"))
        << r.logLines.join('\n').toStdString();
    const QStringList urls = QualityUrls(y.qualities());
    ASSERT_EQ(urls.size(), itags.size());
    for (const QString &u : urls) {
        const int n = QUrl(u).query().section("n=", 1).section('&', 0, 0).toInt();
        EXPECT_GE(n, 500 - itags.size()) << u.toStdString(); // the last of its format
    }
}

} // namespace
