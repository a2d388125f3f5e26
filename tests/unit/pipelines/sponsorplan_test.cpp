// The sponsor segments: the lookup's address, the answer read strictly, and
// what marking or cutting them does to a result's chapters and spans.
#include "pipelines/steps/sponsorplan.h"

#include <QJsonObject>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

const QStringList kAsked{"sponsor", "intro"};

SponsorSegments Segments(const char *segmentsJson, double duration = 60) {
    const QByteArray body =
        QByteArray("[{\"videoID\": \"dQw4w9WgXcQ\", \"segments\": ") + segmentsJson + "}]";
    const SponsorAnswer answer = ReadSponsorAnswer(body, "dQw4w9WgXcQ", kAsked, duration);
    EXPECT_TRUE(answer.error.isEmpty()) << answer.error.toStdString();
    return answer.segments;
}

} // namespace

// Only a YouTube video's id is asked for, by its hash's first four digits
// (sha256("dQw4w9WgXcQ") starts 5f6b): the id itself never leaves.
TEST(SponsorPlan, LookupOfAYoutubeVideoByItsHashPrefix) {
    EXPECT_EQ(SponsorVideoId({{"extractor", "youtube"}, {"id", "dQw4w9WgXcQ"}}), "dQw4w9WgXcQ");
    EXPECT_EQ(SponsorVideoId({{"extractor_key", "Youtube"}, {"id", "dQw4w9WgXcQ"}}), "dQw4w9WgXcQ");
    EXPECT_EQ(SponsorVideoId({{"extractor", "vimeo"}, {"id", "dQw4w9WgXcQ"}}), "");
    EXPECT_EQ(SponsorVideoId({{"extractor", "youtube"}, {"id", "../../etc/pw"}}), "");
    EXPECT_EQ(SponsorVideoId({{"extractor", "youtube:tab"}, {"id", "PLx"}}), "");

    const QUrl url = SponsorLookupUrl("http://127.0.0.1:9/sb/", "dQw4w9WgXcQ", kAsked);
    EXPECT_EQ(url.toString(QUrl::RemoveQuery), "http://127.0.0.1:9/sb/api/skipSegments/5f6b");
    EXPECT_EQ(QUrlQuery(url).queryItemValue("categories", QUrl::FullyDecoded),
              R"(["sponsor","intro"])");
    EXPECT_FALSE(url.toString().contains("dQw4w9WgXcQ"));
}

// An answer that is no list of videos is refused whole; our video's
// segments that are not valid are left out and counted; the others are
// merged where they overlap or touch.
TEST(SponsorPlan, TheAnswerIsReadStrictly) {
    for (const char *bad : {"", "{}", "not json", R"([{"videoID": "dQw4w9WgXcQ"}])"})
        EXPECT_FALSE(ReadSponsorAnswer(bad, "dQw4w9WgXcQ", kAsked, 60).error.isEmpty()) << bad;

    const SponsorAnswer answer = ReadSponsorAnswer(R"([
        {"videoID": "other", "segments": [{"segment": [0, 50], "category": "sponsor"}]},
        {"videoID": "dQw4w9WgXcQ", "segments": [
            {"segment": [10, 20], "category": "sponsor", "actionType": "skip"},
            {"segment": [18, 25], "category": "intro"},
            {"segment": [25, 30], "category": "sponsor"},
            {"segment": [40, 60.5], "category": "sponsor", "videoDuration": 60.2},
            {"segment": [1, 2], "category": "sponsor", "actionType": "mute"},
            {"segment": [5, 4], "category": "sponsor"},
            {"segment": [-1, 2], "category": "sponsor"},
            {"segment": [50, 70], "category": "sponsor"},
            {"segment": [3, 4], "category": "filler"},
            {"segment": [3, 4], "category": "sponsor", "videoDuration": 212},
            {"segment": ["3", 4], "category": "sponsor"},
            {"segment": [3], "category": "sponsor"}]}])",
                                                   "dQw4w9WgXcQ", kAsked, 60);
    EXPECT_TRUE(answer.error.isEmpty());
    EXPECT_EQ(answer.dropped, 7);
    EXPECT_EQ(answer.segments,
              SponsorSegments({{10, 30, {"sponsor", "intro"}}, {40, 60, {"sponsor"}}}));
    EXPECT_EQ(SponsorTitle(answer.segments.first()), "Sponsor, Intro");
}

// Cut: chapters move and shrink, one wholly inside a segment goes, a
// section counts first; the spans kept are the section without the segments.
// Mark: the segments are chapters of their own, the others split around
// them; without chapters untitled ones fill the gaps.
TEST(SponsorPlan, ChaptersAndSpansOfAMarkOrACut) {
    const SponsorSegments segments = Segments(R"([{"segment": [10, 20], "category": "sponsor"},
        {"segment": [40, 45], "category": "intro"}])");
    const ChapterList chapters{{0, 15, "A"}, {15, 18, "B"}, {18, 60, "C"}};
    SponsorFinding cut{SponsorChoice::Mode::Cut, segments, 60, true};
    EXPECT_EQ(ResultChapters(chapters, std::nullopt, &cut),
              ChapterList({{0, 10, "A"}, {10, 45, "C"}}));
    EXPECT_EQ(ResultChapters(chapters, Section{12, 50}, &cut), ChapterList({{0, 25, "C"}}));
    EXPECT_EQ(KeptSpans(segments, std::nullopt), QList<Section>({{0, 10}, {20, 40}, {45, -1}}));
    EXPECT_EQ(KeptSpans(segments, Section{12, 50}), QList<Section>({{20, 40}, {45, 50}}));
    EXPECT_EQ(TimeAfterCut(42, segments), 30);

    SponsorFinding mark{SponsorChoice::Mode::Mark, segments, 60, false};
    EXPECT_EQ(
        ResultChapters(chapters, std::nullopt, &mark),
        ChapterList(
            {{0, 10, "A"}, {10, 20, "Sponsor"}, {20, 40, "C"}, {40, 45, "Intro"}, {45, 60, "C"}}));
    EXPECT_EQ(
        ResultChapters({}, std::nullopt, &mark),
        ChapterList(
            {{0, 10, ""}, {10, 20, "Sponsor"}, {20, 40, ""}, {40, 45, "Intro"}, {45, 60, ""}}));

    const QStringList args = SpanFilterArguments({{0, 10}, {20, -1}}, false, true, {}, "aresample");
    EXPECT_EQ(args.value(1), "[0:a:0]atrim=start=0.000000:end=10.000000,asetpts=PTS-STARTPTS[a0];"
                             "[0:a:0]atrim=start=20.000000,asetpts=PTS-STARTPTS[a1];"
                             "[a0][a1]concat=n=2:v=0:a=1[ac];[ac]aresample[a]");
    EXPECT_EQ(args.mid(2), QStringList({"-map", "[a]"}));
}
