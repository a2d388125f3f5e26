#include "pageanalysis/pagetest.h"

#include <gtest/gtest.h>

namespace {

QByteArray Padded(const QByteArray &text, qsizetype size = 120) {
    return text + QByteArray(qMax<qsizetype>(0, size - text.size()), ' ');
}

TEST(PageTest, CheckUrlFindsTheWatchLink) {
    const struct {
        QByteArray page;
        bool watch;
    } cases[] = {
        {Padded("<a href=\"http://www.youtube.com/watch?v=abc\">"), true},
        {Padded("WWW.YOUTUBE.COM ... &WATCH?V=x"), true},
        {Padded("www.youtubeXcom/watch?v=x"), true}, // any character between the labels
        {Padded("http://.youtube.com/watch?v=x"), true},
        {Padded("www.youtube.com/watch?v="), true},               // the padding is the "one more"
        {"www.youtube.com/watch?v=" + QByteArray(76, 'a'), true}, // exactly 100 bytes
        {Padded("/watch?v=x www.youtube.com"), false},            // the link must come after
        {Padded("www.youtube.com watch?v=x"), false},             // no "/" or "&" before it
        {Padded("youtube.com/watch?v=x"), false},
        {Padded("www.youtube.co/watch?v=x"), false},
        {QByteArray("www.youtube.com/watch?v=") + QByteArray(75, 'a'), false}, // 99 bytes
        {QByteArray(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PassesPageTest(c.page), c.watch) << c.page.constData();
}

TEST(PageTest, CrackUrlSplitsOnlyFullAddresses) {
    UrlParts p = SplitUrl("https://user:pw@Example.com:8443/a/b?x=1&y=2");
    EXPECT_EQ(p.scheme, SchemeHttps);
    EXPECT_EQ(p.userName, "user");
    EXPECT_EQ(p.password, "pw");
    EXPECT_EQ(p.host, "example.com");
    EXPECT_EQ(p.port, 8443);
    EXPECT_EQ(p.pathAndQuery, "/a/b?x=1&y=2");

    p = SplitUrl("HTTP://127.0.0.1/watch?v=1");
    EXPECT_EQ(p.scheme, SchemeHttp);
    EXPECT_EQ(p.port, 80);
    EXPECT_EQ(FetchAddress(p).toString(), "http://127.0.0.1:80/watch?v=1");
    EXPECT_EQ(SplitUrl("https://h").port, 443);
    EXPECT_EQ(SplitUrl("https://h").pathAndQuery, "/");
    EXPECT_EQ(SplitUrl("http://h/a b").pathAndQuery, "/a%20b");

    // No "scheme://": nothing, and so nothing is fetched.
    for (const QByteArray &bare :
         {QByteArray("www.youtube.com/watch?v=1"), QByteArray("localhost:8080/x"), QByteArray(""),
          QByteArray("://x"), QByteArray("http:/x")}) {
        EXPECT_EQ(SplitUrl(bare).scheme, 0) << bare.constData();
        EXPECT_TRUE(FetchAddress(SplitUrl(bare)).isEmpty()) << bare.constData();
    }
    // Other schemes are split but never fetched.
    EXPECT_EQ(SplitUrl("ftp://h/x").scheme, 1);
    EXPECT_TRUE(FetchAddress(SplitUrl("ftp://h/x")).isEmpty());
    EXPECT_EQ(SplitUrl("file:///etc/passwd").scheme, 0); // no host
}

} // namespace
