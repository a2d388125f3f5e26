/*
 * Checks how the JSON that yt-dlp prints becomes the list of downloads a user can choose from,
 * without running yt-dlp or touching the network. Most tests build an answer with Format and
 * Answer, pass it to ReadYtdlpMedia and compare the whole result as text lines from Summary, so
 * order, label and chosen ids are checked together. The stream tests go one level lower:
 * ReadYtdlpStream takes a single format and yields either a stream with its headers or nothing.
 * ReadYtdlpEntries splits a playlist into infos that can go back into ReadYtdlpMedia. The tests
 * share no state, so they can run in any order.
 */
#include "pageanalysis/title.h"
#include "pageanalysis/ytdlpformats.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// An unreadable fixture gives an empty object, so the failure shows in the expectations of the
// test that uses it and not here.
QJsonObject BigSite() {
    QFile f(TAVRIX_SOURCE_DIR "/tests/unit/pageanalysis/fixtures/bigsite.json");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The placeholder is replaced in the raw bytes before parsing, so it is filled in wherever it
    // occurs, whatever the key. The test expects addresses with exactly this host and port.
    return QJsonDocument::fromJson(f.readAll().replace("@BASE@", "http://media.example:8080"))
        .object();
}

// Builds one entry of yt-dlp's "formats" list. A null codec leaves the key out, meaning unknown,
// while "none" says the format has no such stream; the choice between whole files and pairs rests
// on that difference. A height or fps of 0 is left out as well.
QJsonObject Format(const char *id, const char *ext, int height, const char *vcodec,
                   const char *acodec, const char *protocol = "https", int fps = 0,
                   bool hdr = false) {
    // The address is https and made from the id, so a format is offered unless a test spoils
    // something. Tests about addresses overwrite "url" afterwards.
    QJsonObject f{{"format_id", QString::fromUtf8(id)},
                  {"ext", ext},
                  {"protocol", protocol},
                  {"url", QString("https://cdn.example/") + QString::fromUtf8(id)}};
    if (fps > 0)
        f["fps"] = fps;
    // Written for SDR too, unlike the optional keys around it, so no test built on this helper
    // covers a format without a dynamic range.
    f["dynamic_range"] = hdr ? "HDR10" : "SDR";
    if (height > 0)
        f["height"] = height;
    if (vcodec)
        f["vcodec"] = vcodec;
    if (acodec)
        f["acodec"] = acodec;
    return f;
}

// Keeps the order of the formats, which carries meaning: of two otherwise equal formats the later
// one wins.
QJsonObject Answer(const QJsonArray &formats) {
    return {{"title", "t"}, {"formats", formats}};
}

// One line per quality in list order, as "label = spec". A spec such as "137+140" is a picture and
// a sound to be merged, a lone "18" is a file that has both.
QStringList Summary(const YtdlpMedia &m) {
    QStringList out;
    for (const YtdlpQuality &q : m.qualities)
        out << q.label() + " = " + QString::fromUtf8(q.formatSpec());
    return out;
}

} // namespace

// A big site's shape: picture-only and sound-only streams in MP4 and WebM,
// one whole MP4, an HLS whole stream and a storyboard.
TEST(YtdlpFormatsTest, BigSiteGivesPairsOfCompatibleContainersBestFirst) {
    const YtdlpMedia m = ReadYtdlpMedia(BigSite());
    // At 360p the whole file 18 stands for MP4 where the other MP4 lines are pairs with 140. WebM
    // pictures take 251, so both sides of a pair fit its container.
    EXPECT_EQ(Summary(m), QStringList({"1080p - MP4 = 137+140", "1080p - WebM = 248+251",
                                       "720p - MP4 = 136+140", "720p - WebM = 247+251",
                                       "360p - MP4 = 18", "360p - WebM = 243+251",
                                       "240p - MP4 = 133+140", "144p - MP4 = 160+140"}));
    // Must stop the test when empty, since the next line dereferences the optional. The best sound
    // is chosen apart from any picture: 251 here, although the first quality is paired with 140.
    ASSERT_TRUE(m.bestAudio);
    EXPECT_EQ(m.bestAudio->formatId, "251");
    const YtdlpQuality &top = m.qualities.first();
    EXPECT_EQ(top.container, "mp4");
    EXPECT_EQ(
        top.video.url,
        "http://media.example:8080/bigsite/video.mp4?itag=137&expire=1700000000&sig=AbC-123_x");
    EXPECT_EQ(top.video.size, 376000);
    EXPECT_EQ(top.video.height, 1080);
    // The first quality is the pair 137+140, so it has a sound to dereference. Both sides must
    // qualify before a pair can be fetched without yt-dlp.
    EXPECT_TRUE(ForOwnTransfer(top.video) && ForOwnTransfer(*top.audio));
    QByteArrayList names;
    for (const auto &h : top.video.headers)
        names << h.first;
    // The lists are compared in order; the names are alphabetical, as QJsonObject keeps its keys
    // sorted.
    EXPECT_EQ(names, QByteArrayList(
                         {"Accept", "Accept-Language", "Referer", "Sec-Fetch-Mode", "User-Agent"}));
    // The two spaces in a row are expected. Runs of white space are collapsed, but a character
    // dropped from between two spaces leaves both, as "3 / x" becomes "3  x" in the title test
    // below.
    EXPECT_EQ(m.title, "Stand-in-100% Big Site  Test");
}

namespace {

// One row of the table below. The formats stand in yt-dlp's order, worst first, and expected holds
// the full output of Summary, so an extra entry fails a case just as a missing one does.
struct Case {
    const char *name;
    QJsonArray formats;
    QStringList expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

// Holds nothing of its own; it only ties the table of cases to the one test body.
class YtdlpChoice : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(YtdlpChoice, Lists) {
    EXPECT_EQ(Summary(ReadYtdlpMedia(Answer(GetParam().formats))), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, YtdlpChoice,
    ::testing::Values(
        // yt-dlp writes no codec for <source> files: they count as whole.
        Case{"UnknownCodecsAreWhole",
             {Format("a", "mp4", 0, nullptr, nullptr), Format("b", "webm", 480, nullptr, nullptr)},
             {"480p - WebM = b", "Medium - MP4 = a"}},
        Case{
            "LaterIsBetterAtOneHeight",
            {Format("low", "mp4", 720, "avc1", "mp4a"), Format("high", "mp4", 720, "avc1", "mp4a")},
            {"720p - MP4 = high"}},
        // MP4 pictures take M4A; a picture without a sound of its family
        // takes the best other one, merged into Matroska, as yt-dlp does.
        Case{"SoundOfAnotherFamilyGoesIntoMkv",
             {Format("m4a", "m4a", 0, "none", "mp4a"), Format("v1", "webm", 720, "vp9", "none"),
              Format("v2", "mp4", 720, "avc1", "none"), Format("v3", "flv", 240, "h264", "none")},
             {"720p - MP4 = v2+m4a", "720p - MKV = v1+m4a", "240p - MKV = v3+m4a"}},
        Case{"H264WithOnlyOpus",
             {Format("251", "webm", 0, "none", "opus"), Format("137", "mp4", 1080, "avc1", "none")},
             {"1080p - MKV = 137+251"}},
        Case{"WholeBeatsPairOfTheSameKind",
             {Format("a", "m4a", 0, "none", "mp4a"), Format("v", "mp4", 360, "avc1", "none"),
              Format("w", "mp4", 360, "avc1", "mp4a")},
             {"360p - MP4 = w"}},
        Case{"OwnTransferPairBeatsAnHlsWhole",
             {Format("a", "m4a", 0, "none", "mp4a"), Format("v", "mp4", 720, "avc1", "none"),
              Format("hls", "mp4", 720, "avc1", "mp4a", "m3u8_native")},
             {"720p - MP4 = v+a"}},
        Case{"HlsPairsAreKeptForYtdlp",
             {Format("a", "mp4", 0, "none", "mp4a", "m3u8_native"),
              Format("v", "mp4", 720, "avc1", "none", "m3u8_native")},
             {"720p - MP4 = v+a"}},
        // Ids in any script are offered (the download renames those -f would
        // misread); ids with control characters, extensions unfit for a file
        // name, storyboards and DRM are not.
        Case{
            "UnfitFormatsDropped",
            {Format("1/2", "mp4", 720, "avc1", "mp4a"),
             Format("hls-aud-Fran\u00e7ais", "mp4", 480, "avc1", "mp4a"),
             Format("bad\nid", "mp4", 360, "avc1", "mp4a"),
             Format("e", "mp4;rm", 360, "avc1", "mp4a"), Format("e2", "M4V/..", 360, "a", "b"),
             Format("sb", "mhtml", 90, "none", "none"),
             QJsonObject{{"format_id", "drm"}, {"ext", "mp4"}, {"height", 1080}, {"has_drm", true}},
             Format("", "mp4", 360, "avc1", "mp4a"), Format("fine", "MP4", 144, "avc1", "mp4a")},
            {"720p - MP4 = 1/2", "480p - MP4 = hls-aud-Fran\u00e7ais", "144p - MP4 = fine"}},
        // A 4K HDR video: what plays everywhere first at each height, and
        // labels that tell the entries apart.
        Case{"LabelsTellEntriesApart",
             {Format("140", "m4a", 0, "none", "mp4a.40.2"),
              Format("251", "webm", 0, "none", "opus"),
              Format("137", "mp4", 1080, "avc1.640028", "none", "https", 30),
              Format("248", "webm", 1080, "vp9", "none", "https", 30),
              Format("399", "mp4", 1080, "av01.0.08M.08", "none", "https", 30),
              Format("299", "mp4", 1080, "avc1.64002a", "none", "https", 60),
              Format("303", "webm", 1080, "vp9", "none", "https", 60),
              Format("701", "mp4", 2160, "av01.0.13M.10", "none", "https", 60, true),
              Format("337", "webm", 2160, "vp09.02.51.10", "none", "https", 60, true),
              Format("315", "webm", 2160, "vp9", "none", "https", 60)},
             {"2160p60 - WebM = 315+251", "2160p60 HDR - MP4 = 701+140",
              "2160p60 HDR - WebM = 337+251", "1080p60 - MP4 = 299+140", "1080p - MP4 = 137+140",
              "1080p60 - WebM = 303+251", "1080p - WebM = 248+251", "1080p AV1 - MP4 = 399+140"}},
        // A portrait video is named by its shorter side.
        Case{"PortraitByShorterSide",
             {QJsonObject{{"format_id", "p"},
                          {"ext", "mp4"},
                          {"protocol", "https"},
                          {"url", "https://cdn.example/p"},
                          {"width", 1080},
                          {"height", 1920}}},
             {"1080p - MP4 = p"}},
        Case{"SoundOnlyPage",
             {Format("a1", "m4a", 0, "none", "mp4a"), Format("o", "webm", 0, "none", "opus"),
              Format("a2", "m4a", 0, "none", "mp4a")},
             {"Audio - M4A = a2", "Audio - WebM = o"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Twenty heights go in, 100 to 2000. Fifteen stay, so the list runs from 2000 down to 600 and the
// five lowest are cut.
TEST(YtdlpFormatsTest, AtMostFifteenHighestFirst) {
    QJsonArray formats;
    // The bytes behind constData() belong to a temporary that lives to the end of the full
    // expression; Format copies the id before that.
    for (int h = 100; h <= 2000; h += 100)
        formats.append(Format(QByteArray::number(h).constData(), "mp4", h, "avc1", "mp4a"));
    const YtdlpMedia m = ReadYtdlpMedia(Answer(formats));
    // Has to stop the test on a wrong size, because first() and last() need a list that is not
    // empty.
    ASSERT_EQ(m.qualities.size(), MaxQualities);
    EXPECT_EQ(m.qualities.first().label(), "2000p - MP4");
    EXPECT_EQ(m.qualities.last().label(), "600p - MP4");
}

// Of ten heights in two containers, the second entries of the lowest
// heights go before any height does.
TEST(YtdlpFormatsTest, NearDuplicatesGoBeforeWholeHeights) {
    QJsonArray formats;
    // Ten heights in two containers make twenty entries, five over the limit. The WebM entries of
    // 100 to 500 go, so 600p is the lowest height that keeps both.
    for (int h = 100; h <= 1000; h += 100) {
        formats.append(Format(("m" + QByteArray::number(h)).constData(), "mp4", h, "avc1", "mp4a"));
        formats.append(Format(("w" + QByteArray::number(h)).constData(), "webm", h, "vp9", "opus"));
    }
    const QStringList labels = [&] {
        QStringList out;
        // The range is a data member of the returned temporary, which keeps the whole object alive
        // during the loop. Going through a function that returns a reference would not, before
        // C++23.
        for (const YtdlpQuality &q : ReadYtdlpMedia(Answer(formats)).qualities)
            out << q.label();
        return out;
    }();
    ASSERT_EQ(labels.size(), MaxQualities);
    for (int h = 100; h <= 1000; h += 100)
        EXPECT_TRUE(labels.contains(QString::number(h) + "p - MP4")) << h;
    // These two lines pin the cut from both sides: one removal too many loses 600p, one too few
    // keeps 500p.
    EXPECT_TRUE(labels.contains("600p - WebM"));
    EXPECT_FALSE(labels.contains("500p - WebM"));
}

// An og:video page, a direct address: one address at the top, no formats.
TEST(YtdlpFormatsTest, AnAnswerOfOneAddressIsItsOwnFormat) {
    // Without "formats" the fields at the top are read as the only format. No codec is given, so
    // it counts as whole; 320 by 240 is named 240p, and the id "0" is a real id, not an absent
    // one.
    const QJsonObject answer{{"title", "OG Title"}, {"url", "http://127.0.0.1:8/clip.mp4"},
                             {"ext", "mp4"},        {"format_id", "0"},
                             {"protocol", "http"},  {"width", 320},
                             {"height", 240},       {"webpage_url", "http://127.0.0.1:8/og"}};
    const YtdlpMedia m = ReadYtdlpMedia(answer);
    EXPECT_EQ(Summary(m), QStringList({"240p - MP4 = 0"}));
    // value(0) gives a default quality when the list is empty, where an index would read out of
    // range.
    EXPECT_TRUE(ForOwnTransfer(m.qualities.value(0).video));
    EXPECT_EQ(m.title, "OG Title");
}

// The videos of a page of several: complete ones carry their formats, flat
// ones (--flat-playlist) only their address; null entries are skipped.
TEST(YtdlpFormatsTest, EntriesOfAPlaylist) {
    const QJsonObject answer{
        {"_type", "playlist"},
        {"title", "list"},
        {"entries",
         QJsonArray{QJsonObject{{"title", "first"},
                                {"webpage_url", "https://site.example/page"},
                                {"formats", QJsonArray{Format("x", "mp4", 240, "a", "b")}}},
                    QJsonValue(),
                    QJsonObject{{"_type", "url"},
                                {"title", "second"},
                                {"url", "https://site.example/v/2"}}}}};
    // Three items go in and the null one vanishes without leaving a gap, so the second video is at
    // index 1. The size must be asserted before the indexing below.
    const QList<YtdlpEntry> entries = ReadYtdlpEntries(answer);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].title, "first");
    EXPECT_TRUE(entries[0].complete);
    // The info of a complete entry has the shape of an answer for one video, so it goes through
    // ReadYtdlpMedia without asking yt-dlp again.
    EXPECT_EQ(Summary(ReadYtdlpMedia(entries[0].info)), QStringList({"240p - MP4 = x"}));
    EXPECT_EQ(entries[1].title, "second");
    EXPECT_FALSE(entries[1].complete);
    EXPECT_EQ(entries[1].url, "https://site.example/v/2");
    // The info of a single video is not itself a list, so reading entries from it gives none.
    EXPECT_TRUE(ReadYtdlpEntries(ReadYtdlpEntries(answer)[0].info).isEmpty());
}

// The title goes through the cleaning of a page's <title>; a "%" of the
// title is not taken for an escape.
TEST(YtdlpFormatsTest, TitleIsCleanedLikeAPageTitle) {
    // In the second case the entity is decoded to "&", and then "<", "/" and the quotes are
    // dropped. In the third "%41" must stay as it is and not turn into "A".
    const struct {
        QJsonValue title;
        QByteArray expected;
    } cases[] = {
        {"A: B", "A-B"},
        {"Tom &amp; Jerry <3 / \"x\"", "Tom & Jerry 3  x"},
        {"100% %41 off", "100% %41 off"},
        {"  spaced\r\n out  ", "spaced out"},
        {QJsonValue(), "No title"},
    };
    for (const auto &c : cases) {
        QJsonObject info;
        // A null value in the table stands for an info with no "title" key at all, which gives the
        // fallback text.
        if (!c.title.isNull())
            info["title"] = c.title;
        EXPECT_EQ(YtdlpTitle(info), c.expected) << c.title.toString().toStdString();
    }
}

TEST(YtdlpStreamTest, HeadersStayWithTheirOriginAndCannotSplitARequest) {
    QJsonObject f = Format("v", "mp4", 720, "avc1", "mp4a");
    f["url"] = "https://cdn.example/v.mp4?sig=1";
    // Two of the seven headers survive. The others fall out for a line break in the value, a space
    // in the name, a value that is no string, or for being Range or Accept-Encoding, which would
    // change which bytes arrive or how they are encoded.
    f["http_headers"] = QJsonObject{{"Referer", "https://site.example/watch"},
                                    {"Cookie", "a=1"},
                                    {"X-Evil", "a\r\nHost: other"},
                                    {"Bad Name", "x"},
                                    {"Range", "bytes=5-"},
                                    {"Accept-Encoding", "gzip"},
                                    {"X-Number", 5}};
    const std::optional<YtdlpStream> s = ReadYtdlpStream(f);
    ASSERT_TRUE(s);
    const HeaderList own = {{"Cookie", "a=1"}, {"Referer", "https://site.example/watch"}};
    EXPECT_EQ(s->headers, own);
    // An origin is scheme, host and port. The host is compared without regard to case, port 443
    // equals no port for https, and the path plays no part.
    EXPECT_EQ(HeadersFor(*s, QUrl("https://CDN.example/other/path")), own);
    EXPECT_EQ(HeadersFor(*s, QUrl("https://cdn.example:443/x")), own);
    // Each address misses the origin in its own way: another host, another scheme, another port,
    // and a host that merely begins with the right name.
    for (const char *elsewhere :
         {"https://evil.example/v.mp4", "http://cdn.example/v.mp4", "https://cdn.example:8443/v",
          "https://cdn.example.evil.example/v"})
        EXPECT_TRUE(HeadersFor(*s, QUrl(elsewhere)).isEmpty()) << elsewhere;
}

// Newer yt-dlp puts a format's cookies in a field of their own, in the
// Set-Cookie style; only the pairs meant for the format's host become its
// Cookie header, which goes to its own origin only.
TEST(YtdlpStreamTest, CookiesFieldBecomesTheCookieHeaderOfItsOrigin) {
    QJsonObject f = Format("v", "mp4", 720, "avc1", "mp4a");
    f["url"] = "https://rr1.cdn.example/v.mp4";
    f["http_headers"] = QJsonObject{{"Cookie", "stale=1"}};
    // The host is rr1.cdn.example, so a=1 matches through the parent domain and b by the exact
    // name, its quotes and inner space kept. other=2 belongs to another domain. The last pair
    // names no domain, which alone would not exclude it; its line break does. Path, Secure and
    // Expires are attributes and must not appear as cookies.
    f["cookies"] = "a=1; Domain=.cdn.example; Path=/; Secure; Expires=1700000000; "
                   "b=\"x y\"; Domain=rr1.cdn.example; other=2; Domain=.elsewhere.example; "
                   "evil=1\r\nHost: x";
    const std::optional<YtdlpStream> s = ReadYtdlpStream(f);
    ASSERT_TRUE(s);
    // The Cookie from http_headers is replaced by the field's pairs, not joined with them, so
    // stale=1 is gone.
    const HeaderList own = {{"Cookie", "a=1; b=\"x y\""}};
    EXPECT_EQ(s->headers, own);
    EXPECT_TRUE(HeadersFor(*s, QUrl("https://evil.example/v.mp4")).isEmpty());
    // A pair without a Domain is kept for whatever host is asked about.
    EXPECT_EQ(CookieHeader("k=v", "any.example"), "k=v");
}

// A site that throttles larger ranges names the largest one a request may ask for.
TEST(YtdlpStreamTest, ChunkSizeIsCarried) {
    QJsonObject f = Format("v", "mp4", 720, "avc1", "mp4a");
    // 0 means that the format names no limit.
    EXPECT_EQ(ReadYtdlpStream(f)->chunkSize, 0);
    f["downloader_options"] = QJsonObject{{"http_chunk_size", 10485760}};
    EXPECT_EQ(ReadYtdlpStream(f)->chunkSize, 10485760);
}

// yt-dlp's format selection would misread these, or rewrite them on loading.
TEST(YtdlpStreamTest, SafeForSelection) {
    // A hyphen is accepted inside an id but not at its front, and letters outside ASCII are
    // accepted.
    for (const char *id : {"137", "hls-800", "hls-aud-Fran\u00e7ais", "dash_v.1"})
        EXPECT_TRUE(SafeForSelection(QString::fromUtf8(id).toUtf8())) << id;
    // Refused are the operators of the selection syntax, a leading "-", white space including the
    // wide space U+3000, the empty id, and words with a meaning of their own: "best", "all",
    // "bv*", "worst.2" and file extensions in either case.
    for (const char *id :
         {"1/2", "a+b", "a,b", "x[h]",     "(a)",  "a*",  "a?",      "<a",  "a>",   "a=b", "!a",
          "-a",  "a b", "",    "a\u3000b", "best", "bv*", "worst.2", "mp4", "WebM", "all"})
        EXPECT_FALSE(SafeForSelection(QString::fromUtf8(id).toUtf8())) << id;
}

// The protocol decides, not the scheme of the address: both refused rows have an https address but
// name a manifest that yt-dlp has to work through. Such formats are still read as streams, so
// dereferencing the result is valid for all four rows.
TEST(YtdlpStreamTest, OnlyHttpFormatsGoToOurTransfer) {
    const struct {
        const char *protocol;
        const char *url;
        bool own;
    } cases[] = {
        {"https", "https://cdn.example/v", true},
        {"http", "http://127.0.0.1:8/v", true},
        {"m3u8_native", "https://cdn.example/v.m3u8", false},
        {"http_dash_segments", "https://cdn.example/v.mpd", false},
    };
    for (const auto &c : cases) {
        QJsonObject f = Format("v", "mp4", 720, "avc1", "mp4a", c.protocol);
        f["url"] = c.url;
        EXPECT_EQ(ForOwnTransfer(*ReadYtdlpStream(f)), c.own) << c.protocol << " " << c.url;
    }
}

// yt-dlp and the ffmpeg it runs read file://, ftp://, data: and more: an
// answer naming a local file in any address of a format, whatever its
// protocol, must not get that file delivered as the download.
TEST(YtdlpStreamTest, OnlyWebAddressesAreOffered) {
    // A fragment with only a path has no address until it is joined to fragment_base_url. The same
    // list is therefore offered with a web base and refused with a local base or none.
    const QJsonArray baseFragments{QJsonObject{{"path", "seg1.m4s"}}};
    const struct {
        const char *name;
        const char *protocol;
        QJsonObject fields; // over a format whose url is https
        bool offered;
    } cases[] = {
        {"https", "https", {}, true},
        {"scheme in capitals", "https", {{"url", "HTTPS://cdn.example/v"}}, true},
        {"a local file", "https", {{"url", "file:///etc/passwd"}}, false},
        {"HLS of a local file", "m3u8", {{"url", "file:///tmp/canary.m3u8"}}, false},
        {"native HLS from a local master",
         "m3u8_native",
         {{"manifest_url", "file:///tmp/master.m3u8"}},
         false},
        {"HLS key from a local file",
         "m3u8_native",
         {{"hls_aes", QJsonObject{{"uri", "file:///tmp/key"}}}},
         false},
        {"DASH from a local base",
         "http_dash_segments",
         {{"fragment_base_url", "file:///tmp/"}, {"fragments", baseFragments}},
         false},
        {"DASH from a web base",
         "http_dash_segments",
         {{"fragment_base_url", "https://cdn.example/dash/"}, {"fragments", baseFragments}},
         true},
        {"DASH fragment whose path is an address",
         "http_dash_segments",
         {{"fragment_base_url", "https://cdn.example/dash/"},
          {"fragments", QJsonArray{QJsonObject{{"path", "file:///etc/passwd"}}}}},
         false},
        {"DASH fragment path without a base",
         "http_dash_segments",
         {{"fragments", baseFragments}},
         false},
        {"DASH fragment of a local file",
         "http_dash_segments",
         {{"fragments", QJsonArray{QJsonObject{{"url", "https://cdn.example/s0"}},
                                   QJsonObject{{"url", "file:///tmp/s1"}}}}},
         false},
        {"fragments that are no list", "http_dash_segments", {{"fragments", "file:///x"}}, false},
        {"F4M over FTP", "f4m", {{"url", "ftp://cdn.example/v.f4m"}}, false},
        {"ISM of data", "ism", {{"url", "data:video/mp4;base64,AAAA"}}, false},
        {"RTMP", "rtmp", {{"url", "rtmp://cdn.example/app/v"}}, false},
        {"http without a host", "http", {{"url", "http:///etc/passwd"}}, false},
        {"an address that is no text", "https", {{"url", 42}}, false},
        {"an empty address", "https", {{"url", ""}}, false},
    };
    for (const auto &c : cases) {
        QJsonObject f = Format("v", "mp4", 720, "avc1", "mp4a", c.protocol);
        // The fields of a case replace or extend those of a good format, so the refusal can only
        // come from what the case lists.
        for (auto it = c.fields.begin(); it != c.fields.end(); ++it)
            f[it.key()] = it.value();
        EXPECT_EQ(ReadYtdlpStream(f).has_value(), c.offered) << c.name;
        // Checked again one level up: a refused format must disappear from the qualities and also
        // be reported, as its id with the reason, so that an empty list can be explained.
        const YtdlpMedia m = ReadYtdlpMedia(Answer({f}));
        EXPECT_EQ(m.qualities.size(), c.offered ? 1 : 0) << c.name;
        using Refused = QList<QPair<QString, QString>>;
        const Refused refused{{"v", "the format's address is not http or https"}};
        EXPECT_EQ(m.refused, c.offered ? Refused() : refused) << c.name;
    }
}

// The sound of a pair that names a local file is never chosen; a picture that
// does leaves only the sound to offer. An answer of one address is its own format.
TEST(YtdlpFormatsTest, APairNeverTakesALocalSide) {
    // With a usable 140 the result would be "1080p - MP4 = 137+140". Refusing it leaves only Opus
    // for the H.264 picture, which turns the container into MKV, and 251 becomes the best sound.
    QJsonObject localM4a = Format("140", "m4a", 0, "none", "mp4a");
    localM4a["url"] = "file:///tmp/canary.m4a";
    const YtdlpMedia sound =
        ReadYtdlpMedia(Answer({Format("137", "mp4", 1080, "avc1", "none"),
                               Format("251", "webm", 0, "none", "opus"), localM4a}));
    EXPECT_EQ(Summary(sound), QStringList({"1080p - MKV = 137+251"}));
    EXPECT_EQ(sound.bestAudio->formatId, "251");

    // With its only picture refused the answer is treated like a page of sound alone, so the list
    // holds an audio entry instead of being empty.
    QJsonObject localPicture = Format("137", "mp4", 1080, "avc1", "none");
    localPicture["url"] = "file:///tmp/canary.mp4";
    const YtdlpMedia picture =
        ReadYtdlpMedia(Answer({localPicture, Format("140", "m4a", 0, "none", "mp4a")}));
    EXPECT_EQ(Summary(picture), QStringList({"Audio - M4A = 140"}));

    // This answer has no "format_id", yet its refusal is still recorded.
    const YtdlpMedia single = ReadYtdlpMedia(
        {{"title", "t"}, {"url", "file:///tmp/canary.mp4"}, {"ext", "mp4"}, {"protocol", "file"}});
    EXPECT_TRUE(single.qualities.isEmpty());
    EXPECT_EQ(single.refused.size(), 1);
}
