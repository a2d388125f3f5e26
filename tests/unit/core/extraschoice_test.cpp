// A section's times, its name, and the chapters it keeps.
#include "core/chapter.h"
#include "core/extraschoice.h"

#include <QJsonArray>
#include <gtest/gtest.h>

// Times are in seconds and an end of -1 means up to the end of the video. For example, 1:02:05 is
// 3600 + 120 + 5 = 3725.
TEST(Section, ParsedAndNamed) {
    const struct {
        const char *text;
        double start, end;
        const char *label;
    } cases[] = {
        {"1:30-3:45", 90, 225, "1m30s-3m45s"},
        {"90-end", 90, -1, "1m30s-end"},
        {"1:02:05-1:02:17.5", 3725, 3737.5, "1h2m5s-1h2m17.5s"},
        {"0-12.5", 0, 12.5, "0s-12.5s"},
        {" 5 - END ", 5, -1, "5s-end"},
    };
    for (const auto &c : cases) {
        const std::optional<Section> section = ParseSection(c.text);
        ASSERT_TRUE(section) << c.text;
        EXPECT_EQ(*section, (Section{c.start, c.end})) << c.text;
        EXPECT_EQ(SectionLabel(*section), c.label) << c.text;
        // SectionText must print a form that ParseSection reads back to the same section.
        EXPECT_EQ(ParseSection(SectionText(*section)), section) << c.text;
    }
    // Refused are a missing or early end, an empty range, 75 seconds, words, a negative start and
    // too many fields.
    for (const char *bad :
         {"", "90", "3:45-1:30", "10-10", "1:75-2:00", "end-10", "a-b", "-5-10", "1:2:3:4-5"})
        EXPECT_FALSE(ParseSection(bad)) << bad;
}

// A saved queue item keeps its choice; what a file holds wrongly or lacks
// is the default.
TEST(ExtrasChoice, SavedAndReadBack) {
    ExtrasChoice choice;
    choice.subtitles = {"en", "de"};
    choice.automaticCaptions = true;
    choice.chapters = false;
    choice.splitChapters = true;
    choice.section = Section{90, -1};
    EXPECT_EQ(ExtrasFromJson(ExtrasToJson(choice)), choice);
    EXPECT_EQ(ExtrasFromJson({}), ExtrasChoice{});
    // Each entry is unusable by itself: a language with a semicolon, subtitlesOnly with no
    // language left, and a section that ends before it starts.
    const ExtrasChoice bad = ExtrasFromJson(QJsonObject{
        {"subtitles", QJsonArray{"en;rm"}}, {"subtitlesOnly", true}, {"section", "9-1"}});
    EXPECT_EQ(bad, ExtrasChoice{});
}

TEST(Section, KeepsTheChaptersInsideMoved) {
    const ChapterList chapters = {{0, 60, "A"}, {60, 120, "B"}, {120, 180, "C"}};
    // A ends before 90 and drops out. B keeps 90 to 120, which becomes 0 to 30 once the start is
    // subtracted, and C is cut at 150.
    EXPECT_EQ(ChaptersInSection(chapters, Section{90, 150}),
              ChapterList({{0, 30, "B"}, {30, 60, "C"}}));
    // A ends exactly where the section starts and is dropped, so no chapter of zero length
    // remains.
    EXPECT_EQ(ChaptersInSection(chapters, Section{60, -1}),
              ChapterList({{0, 60, "B"}, {60, 120, "C"}}));
    EXPECT_EQ(ChaptersInSection(chapters, std::nullopt), chapters);
    EXPECT_TRUE(ChaptersInSection(chapters, Section{200, -1}).isEmpty());
}
