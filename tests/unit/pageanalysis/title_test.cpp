#include "core/fileutil.h"
#include "pageanalysis/title.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

struct Case {
    QByteArray in;
    QByteArray out;
};

TEST(Title, PageTitleCleansTheTitle) {
    const Case cases[] = {
        {"<html>no title here</html>", "No title"},
        {"<title>Foo &amp; Bar</title>", "Foo & Bar"},
        {"<title>A: B</title>", "A-B"},
        {"<title>10:30</title>", "10-0"},
        {"<title>a:</title>", "a-"},
        {"<title>a/b?c</title>", "abc"},
        {"<title>x &lt;3</title>", "x 3"},
        {"<title>&quot;x&quot;</title>", "`x`"},
        {"<title>it&#39;s</title>", "it`s"},
        {"<title>  a \r\n b  </title>", "a b"},
        {"<title></title>", ""},
        {"<title>   </title>", ""},
        {"<title>50%25 off</title>", "50% off"},
        {"<title>&amp;amp;</title>", "&"},     // a rule sees its own output
        {"<title>&amp;#39;</title>", "&#39;"}, // but never a later rule's
        {"<title>\xC3\x83\xC2\xB1u</title>", "\xC3\xB1u"},
        {"<title>\xC3\x83\xE2\x80\x98u</title>", "\xC3\x91u"},
        {"<title>\xC3\xB1</title>", "\xC3\xB1"},
        {"<title>a:\xC3\xB1"
         "b</title>",
         "a-b"},                                // the whole letter after ":" goes
        {"<title>x%3C/title%3Ey</title>", "x"}, // decoding comes before the cut
        {"<title>x</title><p>a:b</p>", "x"},
        {"<title>t", "No title"}, // no ">" after "<title>"
        // No control character reaches a file name (a NUL would cut it short),
        // and no title makes a hidden file.
        {QByteArray("<title>a\0b</title>", 18), "ab"},
        {"<title>tab\tesc\x1b[31mbel\a del\x7f</title>", "tabesc[31mbel del"},
        {"<title>.bashrc</title>", "bashrc"},
        {"<title>..</title>", ""},
        {"<title> . x.y</title>", "x.y"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PageTitle(c.in), c.out) << c.in.constData();
}

TEST(Title, UpperCaseTitleRunsToTheLastBracket) {
    // "<TITLE>" is found, "</title>" is not: the title runs to the last ">".
    // "x</TITLE><b>y</b>" then loses its < > and /.
    EXPECT_EQ(PageTitle("<TITLE>x</TITLE><b>y</b>"), "xTITLEbyb");
}

TEST(Title, RemExcessSpacesTestFileNameNombreSinExtension) {
    EXPECT_EQ(RemExcessSpaces(" "), " ");
    EXPECT_EQ(RemExcessSpaces("a  "), "a");
    EXPECT_EQ(RemExcessSpaces(""), "");
    EXPECT_EQ(RemExcessSpaces("\r\n a\tb"), " a\tb");
    EXPECT_EQ(TestFileName("a+b=c"), "a+b=c");
    EXPECT_EQ(TestFileName("a \"b\" |c|"), "a b c");
    const std::pair<QString, QString> names[] = {
        {"video.mp4", "video"}, {"a.b.c", "a.b"},  {"dir.x\\file", "dir.x\\file"},
        {".mp3", ""},           {"name.", "name"}, {"/tmp/a.b/c", "/tmp/a.b/c"},
        {"c:x.y", "c:x"},       {"plain", "plain"}};
    for (const auto &[in, out] : names)
        EXPECT_EQ(WithoutExtension(in), out) << in.toStdString();
}

// The rule as stated: replace the first occurrence, search again from the
// start, until none is left.
QByteArray NaiveRule(QByteArray text, const QByteArray &search, const QByteArray &with) {
    for (qsizetype i; (i = text.indexOf(search)) >= 0;)
        text.replace(i, search.size(), with);
    return text;
}

TEST(Title, LinearRuleMatchesTheStatedRule) {
    const std::pair<QByteArray, QByteArray> rules[] = {{"&amp;", "&"},
                                                       {"&#39;", "`"},
                                                       {"&lt;", "<"},
                                                       {"&gt;", ">"},
                                                       {"&quot;", "`"},
                                                       {"\xC3\x83\xC2\xB1", "\xC3\xB1"},
                                                       {"\xC3\x83\xE2\x80\x98", "\xC3\x91"}};
    const QByteArray alphabet = "&amp;#39ltgquo\xC3\x83\xC2\xB1\xE2\x80\x98x";
    QRandomGenerator rng(4);
    for (int round = 0; round < 3000; ++round) {
        QByteArray text;
        const int len = rng.bounded(40);
        for (int i = 0; i < len; ++i) {
            if (rng.bounded(4) == 0) {
                text += rules[rng.bounded(int(std::size(rules)))].first;
            } else {
                text += alphabet[rng.bounded(int(alphabet.size()))];
            }
        }
        for (const auto &[search, with] : rules)
            ASSERT_EQ(ReplaceRepeatedly(text, search, with), NaiveRule(text, search, with))
                << text.toHex().constData();
    }
}

} // namespace
