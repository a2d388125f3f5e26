// Which subtitle files a download fetches, and how they go with its result.
#include "pipelines/steps/sponsorplan.h"
#include "pipelines/steps/subtitleplan.h"

#include <gtest/gtest.h>

namespace {

SubtitleLanguage Language(const char *code, QList<QByteArray> exts) {
    SubtitleLanguage language{code, {}, {}};
    for (const QByteArray &ext : exts)
        language.files.append({ext, QString("https://cdn.example/") + code + "." + ext});
    return language;
}

QStringList Picked(const QList<SubtitleSource> &sources) {
    QStringList picked;
    for (const SubtitleSource &source : sources)
        picked << source.language + ":" + source.ext + (source.automatic ? "*" : "");
    return picked;
}

} // namespace

TEST(SubtitlePlan, PicksReadableFilesOfTheChosenLanguages) {
    VideoExtras extras;
    extras.subtitles = {Language("de", {"vtt"}), Language("en", {"json3", "srt", "vtt"}),
                        Language("ja", {"ttml"})};
    extras.captions = {Language("en", {"vtt"}), Language("fr", {"srv3", "vtt"})};
    const struct {
        QStringList languages;
        bool automatic;
        QStringList picked;
        QStringList notes;
    } cases[] = {
        {{"en", "de"}, false, {"en:vtt", "de:vtt"}, {}},
        {{"EN"}, false, {"en:vtt"}, {}},
        {{"fr", "ja"},
         false,
         {},
         {"Subtitles in fr left out: the page offers none",
          "Subtitles in ja left out: offered only as ttml"}},
        {{"fr", "en"}, true, {"fr:vtt*", "en:vtt"}, {}},
        {{"all"}, false, {"de:vtt", "en:vtt"}, {"Subtitles in ja left out: offered only as ttml"}},
        {{"all"},
         true,
         {"de:vtt", "en:vtt", "fr:vtt*"},
         {"Subtitles in ja left out: offered only as ttml"}},
    };
    for (const auto &c : cases) {
        ExtrasChoice choice;
        choice.subtitles = c.languages;
        choice.automaticCaptions = c.automatic;
        QStringList notes;
        EXPECT_EQ(Picked(PlanSubtitles(extras, choice, &notes)), c.picked)
            << c.languages.join(',').toStdString();
        EXPECT_EQ(notes, c.notes) << c.languages.join(',').toStdString();
    }
    QStringList notes;
    ExtrasChoice all;
    all.subtitles = {"all"};
    EXPECT_TRUE(PlanSubtitles({}, all, &notes).isEmpty());
    EXPECT_EQ(notes, QStringList{"Subtitles: the page offers none"});
}

TEST(SubtitlePlan, FormFollowsTheResult) {
    const struct {
        DownloadKind kind;
        const char *ext;
        bool beside;
        SubtitleForm form;
    } cases[] = {
        {DownloadKind::Video, ".MP4", false, SubtitleForm::MovText},
        {DownloadKind::Video, ".m4v", false, SubtitleForm::MovText},
        {DownloadKind::Video, ".MKV", false, SubtitleForm::Srt},
        {DownloadKind::Video, ".webm", false, SubtitleForm::WebVtt},
        {DownloadKind::Video, ".avi", false, SubtitleForm::Beside},
        {DownloadKind::Video, ".3gp", false, SubtitleForm::Beside},
        {DownloadKind::Video, ".mp4", true, SubtitleForm::Beside},
        {DownloadKind::Audio, ".m4a", false, SubtitleForm::Beside},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SubtitleFormFor(c.kind, c.ext, c.beside), c.form) << c.ext;
    EXPECT_EQ(ContainerLanguage("en"), "eng");
    EXPECT_EQ(ContainerLanguage("pt-BR"), "por");
    EXPECT_EQ(ContainerLanguage("deu"), "deu");
    EXPECT_EQ(ContainerLanguage("xx"), "");
}

TEST(SubtitlePlan, LanguageListsAreParsed) {
    EXPECT_EQ(ParseSubtitleLanguages("en, de,en"), QStringList({"en", "de"}));
    EXPECT_EQ(ParseSubtitleLanguages("all"), QStringList({"all"}));
    for (const char *bad : {"", "en,", "en;de", "../x", "all,en", "e n"})
        EXPECT_FALSE(ParseSubtitleLanguages(bad)) << bad;
}

// Cues follow the result's times: a section moves them to its start, a cut
// sponsor segment moves those after it and drops those inside it; marked
// segments change nothing.
TEST(SubtitlePlan, CuesFollowTheSectionAndTheCut) {
    const QByteArray srt = "1\r\n00:00:01,000 --> 00:00:02,000\r\nOne\r\n\r\n"
                           "2\n00:00:03,500 --> 00:00:04,000\nTwo\nlines\n\n"
                           "3\n00:00:06,000 --> 00:00:07,250\nThree\n";
    EXPECT_EQ(RetimedSrt(srt, Section{1.5, -1}, nullptr),
              "1\n00:00:00,000 --> 00:00:00,500\nOne\n\n"
              "2\n00:00:02,000 --> 00:00:02,500\nTwo\nlines\n\n"
              "3\n00:00:04,500 --> 00:00:05,750\nThree\n\n");
    SponsorFinding cut{SponsorChoice::Mode::Cut, {{3, 5, {"sponsor"}}}, 10, true};
    EXPECT_EQ(RetimedSrt(srt, std::nullopt, &cut), "1\n00:00:01,000 --> 00:00:02,000\nOne\n\n"
                                                   "2\n00:00:04,000 --> 00:00:05,250\nThree\n\n");
    SponsorFinding mark = cut;
    mark.mode = SponsorChoice::Mode::Mark;
    EXPECT_EQ(RetimedSrt(srt, std::nullopt, &mark).count("-->"), 3);
}
