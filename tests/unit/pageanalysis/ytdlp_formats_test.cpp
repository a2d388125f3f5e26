#include "pageanalysis/title.h"
#include "pageanalysis/ytdlpformats.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

QJsonObject BigSite() {
    QFile f(TAVRIX_SOURCE_DIR "/tests/unit/pageanalysis/fixtures/bigsite.json");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll().replace("@BASE@", "http://media.example:8080"))
        .object();
}

QJsonObject Format(const char *id, const char *ext, int height, const char *vcodec,
                   const char *acodec, const char *protocol = "https") {
    QJsonObject f{{"format_id", id},
                  {"ext", ext},
                  {"protocol", protocol},
                  {"url", QString("https://cdn.example/") + id}};
    if (height > 0)
        f["height"] = height;
    if (vcodec)
        f["vcodec"] = vcodec;
    if (acodec)
        f["acodec"] = acodec;
    return f;
}

QJsonObject Answer(const QJsonArray &formats) {
    return {{"title", "t"}, {"formats", formats}};
}

QStringList Summary(const YtdlpMedia &m) {
    QStringList out;
    for (const YtdlpQuality &q : m.qualities)
        out << q.label + " = " + QString::fromLatin1(q.formatSpec());
    return out;
}

} // namespace

// A big site's shape: picture-only and sound-only streams in MP4 and WebM,
// one whole MP4, an HLS whole stream and a storyboard.
TEST(YtdlpFormatsTest, BigSiteGivesPairsOfCompatibleContainersBestFirst) {
    const YtdlpMedia m = ReadYtdlpMedia(BigSite());
    EXPECT_EQ(Summary(m), QStringList({"1080p - MP4 = 137+140", "1080p - WebM = 248+251",
                                       "720p - MP4 = 136+140", "720p - WebM = 247+251",
                                       "360p - MP4 = 18", "360p - WebM = 243+251",
                                       "240p - MP4 = 133+140", "144p - MP4 = 160+140"}));
    ASSERT_TRUE(m.bestAudio);
    EXPECT_EQ(m.bestAudio->formatId, "251");
    const YtdlpQuality &top = m.qualities.first();
    EXPECT_EQ(top.container, "mp4");
    EXPECT_EQ(
        top.video.url,
        "http://media.example:8080/bigsite/video.mp4?itag=137&expire=1700000000&sig=AbC-123_x");
    EXPECT_EQ(top.video.size, 376000);
    EXPECT_EQ(top.video.height, 1080);
    EXPECT_TRUE(ForOwnTransfer(top.video) && ForOwnTransfer(*top.audio));
    QByteArrayList names;
    for (const auto &h : top.video.headers)
        names << h.first;
    EXPECT_EQ(names, QByteArrayList(
                         {"Accept", "Accept-Language", "Referer", "Sec-Fetch-Mode", "User-Agent"}));
    EXPECT_EQ(m.title, "Stand-in-100% Big Site  Test");
}

namespace {

struct Case {
    const char *name;
    QJsonArray formats;
    QStringList expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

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
        // WebM pictures take WebM sound, MP4 pictures M4A; FLV has no partner.
        Case{"OnlyCompatibleSound",
             {Format("m4a", "m4a", 0, "none", "mp4a"), Format("v1", "webm", 720, "vp9", "none"),
              Format("v2", "mp4", 720, "avc1", "none"), Format("v3", "flv", 240, "h264", "none")},
             {"720p - MP4 = v2+m4a"}},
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
        // Ids yt-dlp's -f would read as operators, extensions unfit for a
        // file name, storyboards and DRM are not offered.
        Case{
            "UnfitFormatsDropped",
            {Format("1/2", "mp4", 720, "avc1", "mp4a"), Format("ok+x", "mp4", 720, "avc1", "mp4a"),
             Format("e", "mp4;rm", 720, "avc1", "mp4a"), Format("e2", "M4V/..", 720, "a", "b"),
             Format("sb", "mhtml", 90, "none", "none"),
             QJsonObject{{"format_id", "drm"}, {"ext", "mp4"}, {"height", 1080}, {"has_drm", true}},
             Format("", "mp4", 720, "avc1", "mp4a"), Format("fine", "MP4", 144, "avc1", "mp4a")},
            {"144p - MP4 = fine"}},
        Case{"SoundOnlyPage",
             {Format("a1", "m4a", 0, "none", "mp4a"), Format("o", "webm", 0, "none", "opus"),
              Format("a2", "m4a", 0, "none", "mp4a")},
             {"Audio - M4A = a2", "Audio - WebM = o"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(YtdlpFormatsTest, AtMostFifteenHighestFirst) {
    QJsonArray formats;
    for (int h = 100; h <= 2000; h += 100)
        formats.append(Format(QByteArray::number(h).constData(), "mp4", h, "avc1", "mp4a"));
    const YtdlpMedia m = ReadYtdlpMedia(Answer(formats));
    ASSERT_EQ(m.qualities.size(), MaxQualities);
    EXPECT_EQ(m.qualities.first().label, "2000p - MP4");
    EXPECT_EQ(m.qualities.last().label, "600p - MP4");
}

TEST(YtdlpFormatsTest, PlaylistGivesItsFirstVideo) {
    const QJsonObject answer{
        {"_type", "playlist"},
        {"title", "list"},
        {"entries",
         QJsonArray{QJsonObject{{"title", "no formats"}},
                    QJsonObject{{"title", "first"},
                                {"formats", QJsonArray{Format("x", "mp4", 240, "a", "b")}}}}}};
    const YtdlpMedia m = ReadYtdlpMedia(answer);
    EXPECT_EQ(m.title, "first");
    EXPECT_EQ(Summary(m), QStringList({"240p - MP4 = x"}));
}

// The title goes through the cleaning of a page's <title>; a "%" of the
// title is not taken for an escape.
TEST(YtdlpFormatsTest, TitleIsCleanedLikeAPageTitle) {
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
        if (!c.title.isNull())
            info["title"] = c.title;
        EXPECT_EQ(YtdlpTitle(info), c.expected) << c.title.toString().toStdString();
    }
}

TEST(YtdlpStreamTest, HeadersStayWithTheirOriginAndCannotSplitARequest) {
    QJsonObject f = Format("v", "mp4", 720, "avc1", "mp4a");
    f["url"] = "https://cdn.example/v.mp4?sig=1";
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
    EXPECT_EQ(HeadersFor(*s, QUrl("https://CDN.example/other/path")), own);
    EXPECT_EQ(HeadersFor(*s, QUrl("https://cdn.example:443/x")), own);
    for (const char *elsewhere :
         {"https://evil.example/v.mp4", "http://cdn.example/v.mp4", "https://cdn.example:8443/v",
          "https://cdn.example.evil.example/v"})
        EXPECT_TRUE(HeadersFor(*s, QUrl(elsewhere)).isEmpty()) << elsewhere;
}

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
        {"https", "file:///etc/passwd", false},
        {"https", "ftp://cdn.example/v", false},
        {"https", "", false},
    };
    for (const auto &c : cases) {
        QJsonObject f = Format("v", "mp4", 720, "avc1", "mp4a", c.protocol);
        f["url"] = c.url;
        EXPECT_EQ(ForOwnTransfer(*ReadYtdlpStream(f)), c.own) << c.protocol << " " << c.url;
    }
}
