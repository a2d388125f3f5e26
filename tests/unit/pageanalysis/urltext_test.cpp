#include "pageanalysis/bytetext.h"
#include "pageanalysis/formats.h"
#include "pageanalysis/urltext.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *in;
    const char *out;
};

TEST(UrlText, NoDup2DropsRepeatedNames) {
    const Case cases[] = {
        {"h?a=1&b=2&a=3", "h?a=1&b=2&"},
        {"h?a=1&b=2", "h?a=1&b=2"},
        {"h?a=1&a=1", "h?a=1&"},
        {"h?x&y", "h?"},             // no "=": a repeat of the head's empty name
        {"h?p=1&x&y", "h?p=1&"},     // same, whatever comes between
        {"h?a=1&&b=2", "h?a=1&b=2"}, // the empty parameter repeats the empty name
        {"a=1&a=2&b=3", "a=1&b=3"},  // no "?": an empty head
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DropRepeatedNames(c.in), QByteArray(c.out)) << c.in;
}

TEST(UrlText, NoDupDropsRepeatedParameters) {
    const Case cases[] = {
        {"h?a=1&b=2&a=1", "h?a=1&b=2&"},
        {"h?a=1&b=2&a=3", "h?a=1&b=2&a=3"},
        {"h?a=1&a=1&a=1&c", "h?a=1&c"},
        {"h?x&x", "h?x&"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DropRepeatedParameters(c.in), QByteArray(c.out)) << c.in;
}

TEST(UrlText, QuitaTextoRemovesListedParameters) {
    const QByteArrayList one = {"xy="};
    EXPECT_EQ(RemoveListedParameters("h?a=1&xy=2&b=3", one), "h?a=1&b=3");
    EXPECT_EQ(RemoveListedParameters("h?a=1&xy=2", one), "h?a=1&xy=2"); // no "&" after it
    EXPECT_EQ(RemoveListedParameters("h?xy=1&xy=2&b=3", one),
              "h?xy=2&b=3"); // first occurrence only
    // Entries apply in order, each to the text the previous one left; an
    // empty entry removes nothing.
    EXPECT_EQ(RemoveListedParameters("h?a=1&b=2&c=3", {"", "b=", "a="}), "h?c=3");
    EXPECT_EQ(RemoveListedParameters("h?a=1", {}), "h?a=1");
}

TEST(UrlText, QuitaFinalCandidateCutsAfterTheSignature) {
    const Case cases[] = {
        {"h?a=1&title=DMS&signature=S1&b=2", "h?a=1&title=DMS&signature=S1"},
        {"h?a=1&title=DMS&signature=S1,x&b", "h?a=1&title=DMS&signature=S1"},
        {"h?a=1&title=DMS&signature=S1", "h?a=1&title=DMS&signature=S1"},
        {"h?a=1&title=DMS&signatureX", ""},                // the marker text is required
        {"h?a=1&signature=S0&title=DMS&signature=S1", ""}, // the first "&signature" counts
        {"h?a=1&sig=S1", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SignatureCutAddress(c.in), QByteArray(c.out)) << c.in;
}

TEST(UrlText, DecodeUrl2DropsMalformedEscapes) {
    EXPECT_EQ(DecodeStreamUrl("%41%00%G1b+c%4"), QByteArray("Ab+c\x04", 5));
    const Case cases[] = {
        {"%7e%7E", "~~"}, {"%", ""},       {"a%", "a"},     {"%4", "\x04"},
        {"%\n1x", "x"},   {"100%", "100"}, {"%ff", "\xff"}, {"plain", "plain"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecodeStreamUrl(c.in), QByteArray(c.out)) << c.in;
}

TEST(UrlText, PercentDecodeKeepsWhatIsNoEscape) {
    const Case cases[] = {
        {"a%2Fb%2fc", "a/b/c"}, {"50%25", "50%"}, {"%G1", "%G1"},
        {"%4", "%4"},           {"a+b", "a+b"},   {"%", "%"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PercentDecode(c.in), QByteArray(c.out)) << c.in;
}

TEST(Formats, AgregaTipoReadsTheSixCharacterWindow) {
    struct Row {
        const char *url;
        const char *label;
        int slot;
    } const rows[] = {
        {"h?itag=22&ratebypass=yes", "720p - MP4", 2},
        {"h?itag=37", "1080p - MP4", 1},
        {"h?itag=36", "Mobile High Quality - 3GP", 15},
        {"h?itag=6", "240p - FLV", 11},
        {"h?itag=5", "240p - FLV", 12},
        {"h?itag=5&id=3", "Unknown", -1}, // reads 53
        {"h?itag=100", "Unknown", -1},    // reads 1
        {"h?itag=82", "Unknown", -1},
        {"h?id=1", "Unknown", -1},           // no itag: format 0
        {"h?itag=1&x=8", "Medium - MP4", 3}, // the window '1&x=8' reads 18
    };
    for (const Row &r : rows) {
        const StreamFormat *format = FindFormat(FormatNumber(r.url));
        EXPECT_EQ(format ? StreamMapQuality(*format, r.url).label() : QString("Unknown"),
                  QString::fromLatin1(r.label))
            << r.url;
        EXPECT_EQ(format ? format->slot : -1, r.slot) << r.url;
    }
}

} // namespace
