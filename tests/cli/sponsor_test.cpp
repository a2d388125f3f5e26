// tavrix-cli and a video's sponsor segments, asked of a segment API on
// loopback: cut out, marked as chapters, and each way the API can fail.
#include "clifixture.h"
#include "mediacheck.h"
#include "mediaserver.h"
#include "pageanalysis/ytdlpprogram.h"
#include "ytdlpfixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The stand-in's YouTube video (sponsor.json: the demo site's six-second
// chapter clip, key frames every second, chapters Picture 0-2, Tone &
// Picture 2-4, End 4-6) and an API that lists two of its segments.
class CliSponsorTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        QString why;
        if (FindYtdlp(&why).isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(site.prepareExtrasMedia(mediaDir()));
        ASSERT_TRUE(api.listen());
    }
    // The API's answer for the hash prefix of the video's id, "a1ac".
    void answer(const QByteArray &body, int delayMs = 0) {
        api.add("/api/skipSegments/a1ac", {body, "application/json", {}, {}, delayMs});
    }
    CliRun download(const QStringList &args) {
        answer(kAnswer);
        const ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
        const ScopedEnv base("YTDLP_STANDIN_BASE", site.baseUrl().toUtf8());
        const ScopedEnv file("YTDLP_STANDIN_JSON", "sponsor.json");
        return run(QStringList{"download", site.baseUrl() + "/yt/watch?v=Sp0nsor_T3s", "--to",
                               userDir(), "--json", "--sponsor-api", api.base(),
                               "--sponsor-categories", "sponsor,intro"} +
                   args);
    }
    static QString resultOf(const CliRun &r) {
        return QJsonDocument::fromJson(r.out).object().value("result").toString();
    }
    static double duration(const QJsonObject &probe) {
        return probe.value("format").toObject().value("duration").toString().toDouble();
    }
    // "START TITLE" of each chapter, start to the millisecond.
    static QStringList chapters(const QJsonObject &probe) {
        QStringList out;
        for (const QJsonValue &value : probe.value("chapters").toArray()) {
            const QJsonObject chapter = value.toObject();
            out << QString::number(chapter.value("start_time").toString().toDouble(), 'f', 3) +
                       " " + chapter.value("tags").toObject().value("title").toString();
        }
        return out;
    }

    // Sponsor 1-2.5 and intro 4-4.5 of our video (the intro given twice,
    // overlapping); a segment of another video with the same hash prefix, one
    // to mute and one of a category not asked for are no part of the cut.
    static constexpr const char *kAnswer = R"([
 {"videoID": "Sp0nsor_T3s", "hash": "a1ac...", "segments": [
  {"segment": [1.0, 2.5], "category": "sponsor", "actionType": "skip", "videoDuration": 6.0},
  {"segment": [4.0, 4.4], "category": "intro", "actionType": "skip", "videoDuration": 0},
  {"segment": [4.2, 4.5], "category": "intro", "actionType": "skip"},
  {"segment": [0.2, 0.6], "category": "sponsor", "actionType": "mute"},
  {"segment": [5.0, 5.5], "category": "filler", "actionType": "skip"}]},
 {"videoID": "Other_Video", "segments": [
  {"segment": [0.0, 3.0], "category": "sponsor", "actionType": "skip"}]}
])";

    MediaServer api;
};

} // namespace

// Cut: a converted sound (exact to the sample), a converted video (exact to
// the frame) and a download kept as it is (at its key frames) are shorter
// than the whole by the segments, and the clip's chapters move with the cut. The lookup
// sends only the hash's first four digits.
TEST_F(CliSponsorTest, CutShortensTheResultAndMovesTheChapters) {
    const struct {
        QStringList args;
        const char *suffix;
        double tolerance;
    } cases[] = {
        {{"--audio", "8"}, ".flac", 0.010},
        {{"--video", "5"}, ".mp4", 0.041},
        {{"--quality", "240p - MP4"}, ".MP4", 0.15},
    };
    for (const auto &c : cases) {
        const CliRun whole = download(QStringList{"--sponsor-segments", "off"} + c.args);
        ASSERT_EQ(whole.exitCode, 0) << whole.err.constData();
        const double length = duration(ProbeMedia(resultOf(whole)));
        QFile::remove(resultOf(whole));
        const CliRun r = download(QStringList{"--sponsor-segments", "cut"} + c.args);
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        const QString result = resultOf(r);
        EXPECT_TRUE(result.endsWith(c.suffix)) << result.toStdString();
        const QJsonObject probe = ProbeMedia(result);
        EXPECT_NEAR(duration(probe), length - 1.5 - 0.5, c.tolerance) << c.suffix;
        EXPECT_EQ(chapters(probe),
                  QStringList({"0.000 Picture", "1.000 Tone & Picture", "2.500 End"}))
            << c.suffix;
        EXPECT_TRUE(r.errText().contains("Sponsor segments cut: 0:01-0:02.5 Sponsor, "
                                         "0:04-0:04.5 Intro"))
            << r.err.constData();
        EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
        QFile::remove(result);
    }
    EXPECT_FALSE(api.requests.isEmpty());
    for (const QByteArray &request : std::as_const(api.requests))
        EXPECT_EQ(request, "GET /api/skipSegments/a1ac");
}

// Mark: the segments become chapters among the clip's own, in a container
// (MKV) and in MP3's ID3 frames; nothing is cut.
TEST_F(CliSponsorTest, MarkAddsTheSegmentsAsChapters) {
    const QStringList expected{"0.000 Picture", "1.000 Sponsor", "2.500 Tone & Picture",
                               "4.000 Intro", "4.500 End"};
    const struct {
        QStringList args;
        double length;
    } cases[] = {{{"--quality", "240p - MP4"}, 6.0}, {{"--audio", "0"}, 6.0}};
    for (const auto &c : cases) {
        const CliRun r = download(QStringList{"--sponsor-segments", "mark"} + c.args);
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        const QJsonObject probe = ProbeMedia(resultOf(r));
        EXPECT_NEAR(duration(probe), c.length, 0.1);
        EXPECT_EQ(chapters(probe), expected) << resultOf(r).toStdString();
        QFile::remove(resultOf(r));
    }
}

// Each way the lookup fails leaves the video whole and delivered, with the
// cause in the log: nothing listed (404: no route yet), an answer that is
// no list, an API that never answers (ended after 5 s), a site the API does
// not know.
TEST_F(CliSponsorTest, AFailedLookupLeavesTheVideoAsItIs) {
    const struct {
        const char *name;
        std::function<void()> serve;
        const char *json;
        const char *said;
    } cases[] = {
        {"404", [] {}, "sponsor.json", "Sponsor segments: none listed for this video"},
        {"bad", [this] { answer(R"({"segments": [[1, 2]]})"); }, "sponsor.json",
         "is not valid: the answer is not a list of videos"},
        {"silent", [this] { answer(kAnswer, 60000); }, "sponsor.json",
         "could not be read: it did not arrive within 5 s"},
        {"unknown site", [] {}, "extras.json", "the segment list knows only YouTube videos"},
    };
    MediaServer media;
    ASSERT_FALSE(ServeYtdlpSite(media).isEmpty());
    for (const auto &c : cases) {
        c.serve();
        const ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
        const QString base = QByteArray(c.json) == "extras.json" ? media.base() : site.baseUrl();
        const ScopedEnv standinBase("YTDLP_STANDIN_BASE", base.toUtf8());
        const ScopedEnv file("YTDLP_STANDIN_JSON", c.json);
        QElapsedTimer took;
        took.start();
        const CliRun r = run({"download", base + "/yt/watch?v=any", "--to", userDir(), "--json",
                              "--sponsor-api", api.base(), "--sponsor-segments", "cut"});
        ASSERT_EQ(r.exitCode, 0) << c.name << r.err.constData();
        EXPECT_TRUE(r.errText().contains(c.said)) << c.name << r.err.constData();
        EXPECT_TRUE(r.errText().contains("the video is left as it is")) << c.name;
        const QJsonObject probe = ProbeMedia(resultOf(r));
        EXPECT_GT(duration(probe), 0.9) << c.name;
        EXPECT_FALSE(r.errText().contains("Sponsor segments cut")) << c.name;
        // The silent API is given up after its 5 s, not waited out.
        EXPECT_LT(took.elapsed(), 30000) << c.name;
        QFile::remove(resultOf(r));
    }
}

// The options' usage errors.
TEST_F(CliTest, SponsorOptionsAreChecked) {
    const struct {
        QStringList args;
        const char *error;
    } cases[] = {
        {{"--sponsor-segments", "skip"}, "--sponsor-segments takes mark or cut"},
        {{"--sponsor-segments", "cut", "--sponsor-categories", "sponsor,ads"},
         "--sponsor-categories takes sponsor,selfpromo,"},
        {{"--sponsor-segments", "cut", "--sponsor-api", "ftp://127.0.0.1/"},
         "--sponsor-api takes an http or https address"},
        {{"--sponsor-categories", "intro"}, "need --sponsor-segments mark or cut"},
    };
    for (const auto &c : cases) {
        const CliRun r = run(QStringList{"download", watchUrl()} + c.args);
        EXPECT_EQ(r.exitCode, 2) << c.error;
        EXPECT_TRUE(r.errText().contains(c.error)) << r.err.constData();
    }
}
