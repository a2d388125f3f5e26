#include "pageanalysis/streammap.h"
#include "watchpage.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace {

// One map entry in the page's encoding: url=<percent-encoded address> and the
// fields after it, joined by \u0026.
QByteArray Entry(const QByteArray &address, const QByteArray &fields) {
    return "url=" + QUrl::toPercentEncoding(address) + "\\u0026" + fields;
}

// The map runs to the next "&" of the page, so the last piece ends with tail.
QByteArray Page(const QByteArrayList &entries, const QByteArray &tail = "\"") {
    return "<html><script>var a = {\"url_encoded_fmt_stream_map\": \"" + entries.join(',') + tail +
           "&amp;\"};</script></html>";
}

struct Listing {
    bool found = false;
    QStringList labels;
    QByteArrayList urls;
    QByteArrayList tested;
    qsizetype untested = 0;
};

// The check's two steps, with answers in place of the probe's.
Listing ListStreams(const QByteArray &page, const QByteArrayList &quita = {},
                    std::function<bool(const QByteArray &)> answers = {}) {
    Listing l;
    const StreamTests tests = PlanStreamTests(page, quita);
    l.tested = tests.addresses;
    l.untested = tests.untested;
    QList<bool> answered;
    for (const QByteArray &a : tests.addresses)
        answered << (answers ? answers(a) : true);
    QList<Quality> qualities;
    l.found = ListAnswered(tests, answered, qualities);
    l.labels = QualityLabels(qualities);
    for (const Quality &q : qualities)
        l.urls << q.url;
    return l;
}

TEST(StreamMap, ListsInSlotOrderWithCleanedAddresses) {
    const QByteArray page =
        Page({Entry("http://h/v?itag=43&id=1", "sig=S43\\u0026itag=43,quality=hd720\\u0026itag=22"),
              Entry("http://h/v?itag=22&id=2", "sig=S22\\u0026type=x"),
              Entry("http://h/v?itag=37&id=3", "sig=S37")});
    const Listing l = ListStreams(page);
    ASSERT_TRUE(l.found);
    EXPECT_EQ(l.labels, QStringList({"1080p - MP4", "720p - MP4", "WebM 360p - WebM"}));
    EXPECT_EQ(l.urls, QByteArrayList({"http://h/v?itag=37&id=3&title=DMS&signature=S37",
                                      "http://h/v?itag=22&id=2&title=DMS&signature=S22",
                                      "http://h/v?itag=43&id=1&title=DMS&signature=S43"}));
}

TEST(StreamMap, EdgeCasesOfTheFormatTable) {
    // The only stream is the last piece; it is decoded once more and loses a
    // trailing quote after its signature.
    Listing l = ListStreams(Page({Entry("http://h/v?itag=18", "sig=S%254118")}, "\", \"x\": 1"));
    EXPECT_EQ(l.labels, QStringList({"Medium - MP4"}));
    EXPECT_EQ(l.urls, QByteArrayList({"http://h/v?itag=18&title=DMS&signature=SA18"}));
    EXPECT_EQ(l.tested, QByteArrayList({"http://h/v?itag=18&title=DMS&signature=SA18\""}));

    // Two streams of format 22: the later one holds the slot.
    l = ListStreams(
        Page({Entry("http://h/a?itag=22", "sig=1"), Entry("http://h/b?itag=22", "sig=2")}));
    EXPECT_EQ(l.urls, QByteArrayList({"http://h/b?itag=22&title=DMS&signature=2"}));

    // ...unless it does not answer.
    l = ListStreams(
        Page({Entry("http://h/a?itag=22", "sig=1"), Entry("http://h/b?itag=22", "sig=2")}), {},
        [](const QByteArray &a) { return a.contains("/a?"); });
    EXPECT_EQ(l.urls, QByteArrayList({"http://h/a?itag=22&title=DMS&signature=1"}));

    // Formats 5 and 6 share a label; 6 comes first.
    l = ListStreams(
        Page({Entry("http://h/a?itag=5", "sig=1"), Entry("http://h/b?itag=6", "sig=2")}));
    EXPECT_EQ(l.labels, QStringList({"240p - FLV", "240p - FLV"}));
    EXPECT_TRUE(l.urls.value(0).contains("itag=6"));

    // Unknown formats are not listed (nor tested): 82, 'itag=100' read as 1,
    // 'itag=5&id=3' read as 53, no itag at all.
    l = ListStreams(
        Page({Entry("http://h/a?itag=82", "sig=1"), Entry("http://h/b?itag=100", "sig=2"),
              Entry("http://h/c?itag=5&id=3", "sig=3"), Entry("http://h/d", "sig=4")}));
    EXPECT_FALSE(l.found);
    EXPECT_TRUE(l.tested.isEmpty());

    // No signature, no listing.
    EXPECT_FALSE(ListStreams(Page({Entry("http://h/a?itag=22", "s=1")})).found);
}

TEST(StreamMap, NothingAnswersOrNothingToRead) {
    const QByteArray page = Page({Entry("http://h/a?itag=22", "sig=1")});
    const Listing none = ListStreams(page, {}, [](const QByteArray &) { return false; });
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.tested.size(), 1);
    EXPECT_TRUE(none.labels.isEmpty());

    for (const QByteArray &p :
         {QByteArray("no map"), QByteArray("stream_map\" but no address"), QByteArray()})
        EXPECT_FALSE(ListStreams(p).found) << p.constData();
    // The map ends at the first "&" after its marker.
    EXPECT_FALSE(ListStreams("stream_map\"&url=http://h/a?itag=22\\u0026sig=1").found);
    // The marker is found in any case.
    EXPECT_TRUE(ListStreams("STREAM_MAP\": \"url=http://h/a?itag=22\\u0026sig=1").found);
}

TEST(StreamMap, RemovalListAndDuplicateTests) {
    const QByteArray page = Page({Entry("http://h/v?itag=22&drop=me&keep=1", "sig=S"),
                                  Entry("http://h/v?itag=22&drop=me&keep=1", "sig=S")});
    const Listing l = ListStreams(page, {"drop="});
    EXPECT_EQ(l.urls, QByteArrayList({"http://h/v?itag=22&keep=1&title=DMS&signature=S"}));
    // The same address is asked about once (the last piece keeps a trailing
    // quote, so it is a different address here).
    EXPECT_EQ(l.tested.size(), 2);
}

TEST(StreamMap, TestsAreCappedAndTheWinnersAreTestedFirst) {
    // 40 addresses of format 22 and 10 of format 18: 30 tests, of each format
    // its last addresses, taken in turn.
    QByteArrayList entries;
    for (int i = 0; i < 50; ++i)
        entries << Entry(
            "http://h/v?n=" + QByteArray::number(i) + "&itag=" + (i < 40 ? "22" : "18"), "sig=S");
    // The last two of format 22 do not answer: the one before them wins.
    const auto answers = [](const QByteArray &a) {
        return !a.contains("n=38&") && !a.contains("n=39&");
    };
    const Listing l = ListStreams(Page(entries), {}, answers);
    QByteArrayList expected; // all 10 of format 18 and the last 20 of 22, in page order
    for (int i = 20; i < 50; ++i)
        expected << "http://h/v?n=" + QByteArray::number(i) + "&itag=" + (i < 40 ? "22" : "18") +
                        "&title=DMS&signature=S";
    expected.last() += '"'; // the last piece keeps its quote
    EXPECT_EQ(l.tested, expected);
    EXPECT_EQ(l.urls, QByteArrayList({"http://h/v?n=37&itag=22&title=DMS&signature=S",
                                      "http://h/v?n=49&itag=18&title=DMS&signature=S"}));
    EXPECT_EQ(l.untested, 20);
}

TEST(StreamMap, DemoPageGivesItsKnownListing) {
    const QByteArray page = DemoWatchPage(QStringLiteral("http://127.0.0.1:1"));
    const Listing l =
        ListStreams(page, {}, [](const QByteArray &a) { return !a.contains("status=403"); });
    EXPECT_EQ(l.labels, DemoWatchLabels());
    for (const QByteArray &u : l.urls)
        EXPECT_TRUE(u.startsWith("http://127.0.0.1:1/media/clip.")) << u.constData();
}

} // namespace
