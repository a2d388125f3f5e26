// The HLS playlist reader: what a download takes from each kind of line,
// and which playlists it leaves to yt-dlp.
#include "pageanalysis/hlsplaylist.h"

#include <gtest/gtest.h>

namespace {

const QUrl kBase("https://cdn.example/v/720/index.m3u8?token=abc");

HlsPlaylist Read(const QByteArray &text) {
    return ParseHlsPlaylist(text, kBase);
}

} // namespace

TEST(HlsPlaylist, AMasterPlaylistListsItsVariantsAndPicksByHeight) {
    // The text starts with a UTF-8 byte order mark and ends its lines with CRLF, and neither may
    // hide the header or stick to an address. The commas inside the quoted NAME and CODECS values
    // must not split the attribute list.
    const HlsPlaylist p = Read(
        "\xEF\xBB\xBF#EXTM3U\r\n"
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"en, main\",URI=\"a/en.m3u8\"\r\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360,CODECS=\"avc1.4d401e,mp4a.40.2\"\r\n"
        "360.m3u8\r\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=2000000,RESOLUTION=1280x720\r\n"
        "/abs/720.m3u8\r\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=1500000,RESOLUTION=1280x720,AUDIO=\"aud\"\r\n"
        "http://other.example/720b.m3u8\r\n");
    // An assertion that stops the test, since the lines below index into the variants.
    ASSERT_EQ(p.kind, HlsPlaylist::Kind::Master) << p.problem.toStdString();
    ASSERT_EQ(p.variants.size(), 3);
    EXPECT_EQ(p.variants[0].url, QUrl("https://cdn.example/v/720/360.m3u8"));
    EXPECT_EQ(p.variants[0].height, 360);
    EXPECT_EQ(p.variants[0].codecs, "avc1.4d401e,mp4a.40.2");
    EXPECT_EQ(p.variants[1].url, QUrl("https://cdn.example/abs/720.m3u8"));
    EXPECT_FALSE(p.variants[1].separateAudio);
    // Only the third variant names an audio group, "aud", whose EXT-X-MEDIA line has an address of
    // its own.
    EXPECT_TRUE(p.variants[2].separateAudio);
    EXPECT_EQ(PickHlsVariant(p, 360), 0);
    EXPECT_EQ(PickHlsVariant(p, 720), 1);  // the higher bandwidth of that height
    EXPECT_EQ(PickHlsVariant(p, 1080), 1); // none of that height: the highest bandwidth
    EXPECT_EQ(PickHlsVariant(p, 0), 1);
}

TEST(HlsPlaylist, AMediaPlaylistCarriesRangesKeysMapsAndDiscontinuities) {
    // Key and map lines hold for the segments after them until replaced, while a byte range, a
    // duration and a discontinuity belong to the next segment. The expectations below follow that
    // state through four segments.
    const HlsPlaylist p = Read("#EXTM3U\n"
                               "#EXT-X-TARGETDURATION:4\n"
                               "#EXT-X-MEDIA-SEQUENCE:7\n"
                               "#EXT-X-MAP:URI=\"init.mp4\",BYTERANGE=\"720@0\"\n"
                               "#EXT-X-KEY:METHOD=AES-128,URI=\"https://keys.example/k1\",IV=0x1\n"
                               "#EXTINF:4.004,first\n"
                               "#EXT-X-BYTERANGE:1000@720\n"
                               "all.mp4\n"
                               "#EXTINF:3.5,\n"
                               "#EXT-X-BYTERANGE:500\n"
                               "all.mp4\n"
                               "#EXT-X-DISCONTINUITY\n"
                               "#EXT-X-KEY:METHOD=AES-128,URI=\"k2\"\n"
                               "#EXTINF:2,\n"
                               "seg3.m4s?x=1\n"
                               "#EXT-X-KEY:METHOD=NONE\n"
                               "#EXTINF:1,\n"
                               "seg4.m4s\n"
                               "#EXT-X-ENDLIST\n");
    ASSERT_EQ(p.kind, HlsPlaylist::Kind::Media) << p.problem.toStdString();
    EXPECT_TRUE(p.ended);
    ASSERT_EQ(p.segments.size(), 4);
    EXPECT_DOUBLE_EQ(p.duration(), 4.004 + 3.5 + 2 + 1);
    // The playlist writes length@offset, HlsRange holds offset first: "1000@720" gives {720,
    // 1000}.
    EXPECT_EQ(p.segments[0].range, (HlsRange{720, 1000}));
    // "500" has no offset, so it starts where the previous range of all.mp4 ended: 720 + 1000 =
    // 1720.
    EXPECT_EQ(p.segments[1].range, (HlsRange{1720, 500})); // follows the one before
    // Without a byte range the length is -1, which stands for the whole resource.
    EXPECT_EQ(p.segments[2].range, (HlsRange{0, -1}));
    EXPECT_EQ(p.segments[0].sequence, 7);
    // Numbers count up from EXT-X-MEDIA-SEQUENCE: 7 + 3 = 10.
    EXPECT_EQ(p.segments[3].sequence, 10);
    EXPECT_FALSE(p.segments[1].discontinuity);
    EXPECT_TRUE(p.segments[2].discontinuity);
    EXPECT_EQ(p.segments[2].url, QUrl("https://cdn.example/v/720/seg3.m4s?x=1"));
    ASSERT_EQ(p.maps.size(), 1);
    EXPECT_EQ(p.maps[0].range, (HlsRange{0, 720}));
    // The map outlasts both the discontinuity and the key changes.
    EXPECT_EQ(p.segments[3].map, 0);
    ASSERT_EQ(p.keys.size(), 2);
    EXPECT_EQ(p.segments[0].key, 0);
    EXPECT_EQ(p.segments[2].key, 1);
    // METHOD=NONE adds no entry to keys; it sets the segment's index to -1.
    EXPECT_EQ(p.segments[3].key, -1);
    EXPECT_EQ(p.keys[1].url, QUrl("https://cdn.example/v/720/k2"));
    // Its own IV, else the sequence number, big-endian.
    EXPECT_EQ(HlsIv(p, 0), QByteArray::fromHex("00000000000000000000000000000001"));
    // HlsIv takes the segment's index, not its number: index 2 has sequence 7 + 2 = 9, and key k2
    // brings no IV.
    EXPECT_EQ(HlsIv(p, 2), QByteArray::fromHex("00000000000000000000000000000009"));
    EXPECT_TRUE(HlsRefusal(p).isEmpty()) << HlsRefusal(p).toStdString();
}

// What our fetch does not do goes on to yt-dlp, and what cannot be read
// is not fetched at all.
TEST(HlsPlaylist, WhatIsLeftToYtdlpAndWhatIsRefused) {
    // A complete, ended playlist of one segment, so that a refusal can only come from the lines a
    // case puts before it.
    const QByteArray end = "#EXTINF:1,\ns.ts\n#EXT-X-ENDLIST\n";
    // Two cases depend on what is absent. "bad range" gives a length without an offset on the
    // first segment, where no earlier range exists to continue from. In the init section case the
    // key line precedes the map and so covers it, but a map has no sequence number to derive an IV
    // from, as a segment would.
    const struct {
        const char *name;
        QByteArray text;
        const char *refusal; // a part of HlsRefusal's words
    } cases[] = {
        {"live", "#EXTM3U\n#EXTINF:1,\ns.ts\n", "live"},
        {"no segment", "#EXTM3U\n#EXT-X-ENDLIST\n", "no segment"},
        {"sample-aes", "#EXTM3U\n#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"k\"\n" + end, "SAMPLE-AES"},
        {"key format",
         "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"k\",KEYFORMAT=\"com.apple."
         "streamingkeydelivery\"\n" +
             end,
         "format"},
        {"local key", "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"file:///etc/key\"\n" + end,
         "not http"},
        {"local segment", "#EXTM3U\n#EXTINF:1,\nfile:///etc/passwd\n#EXT-X-ENDLIST\n", "not http"},
        {"two maps",
         "#EXTM3U\n#EXT-X-MAP:URI=\"a.mp4\"\n#EXTINF:1,\na.m4s\n#EXT-X-MAP:URI=\"b.mp4\"\n" + end,
         "init section"},
        {"no header", "#EXTINF:1,\ns.ts\n#EXT-X-ENDLIST\n", "#EXTM3U"},
        {"html", "<html>Just a moment...</html>", "#EXTM3U"},
        {"bad range", "#EXTM3U\n#EXTINF:1,\n#EXT-X-BYTERANGE:12\ns.ts\n#EXT-X-ENDLIST\n",
         "byte range"},
        {"bad iv", "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"k\",IV=0xZZ\n" + end, "IV"},
        {"init section encrypted without an IV",
         "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"k\"\n#EXT-X-MAP:URI=\"i.mp4\"\n" + end,
         "without an IV"},
        {"master is no media", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\na.m3u8\n", "no media"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // HlsRefusal is asked whatever Read made of the text, so an HTML page has to yield a
        // reason just as a readable playlist with an unsupported key does.
        const QString refusal = HlsRefusal(Read(c.text));
        // The match is case-sensitive and looks for a part only, so the rest of the wording may
        // change.
        EXPECT_TRUE(refusal.contains(QLatin1String(c.refusal))) << refusal.toStdString();
    }
}

// Two readings of one playlist agree although their addresses' tokens
// differ; another segment list does not.
TEST(HlsPlaylist, TheFingerprintNamesTheSegmentsNotTheirTokens) {
    const QByteArray one =
        "#EXTM3U\n#EXTINF:2,\ns0.ts?t=1\n#EXTINF:2,\ns1.ts?t=1\n#EXT-X-ENDLIST\n";
    const QByteArray again =
        "#EXTM3U\n#EXTINF:2,\ns0.ts?t=9\n#EXTINF:2,\ns1.ts?t=9\n#EXT-X-ENDLIST\n";
    // The same file names as above, but the second segment lasts 3 s instead of 2.
    const QByteArray other = "#EXTM3U\n#EXTINF:2,\ns0.ts\n#EXTINF:3,\ns1.ts\n#EXT-X-ENDLIST\n";
    EXPECT_EQ(HlsFingerprint(Read(one)), HlsFingerprint(Read(again)));
    EXPECT_NE(HlsFingerprint(Read(one)), HlsFingerprint(Read(other)));
}
