#include "pipelines/queueentries.h"
#include "pipelines/queuequality.h"

#include <gtest/gtest.h>

TEST(FindQuality, TakesTheLabelElseTheNearestLowerHeight) {
    const QStringList entry{"1080p - MP4", "1080p - WebM", "720p60 - MP4", "480p - WebM",
                            "360p - MP4"};
    const struct {
        const char *wanted;
        int index;
        bool noted;
    } cases[] = {
        {"", 0, false},             // no choice: the first
        {"480p - WebM", 3, false},  // as it is
        {"480P - webm", 3, false},  // case aside
        {"1440p - MP4", 0, true},   // lacking: the next lower, same container
        {"1440p - WebM", 1, true},  //
        {"720p - MP4", 2, true},    // 720p60 is the same height
        {"540p - MP4", 3, true},    // 480p is lower, though WebM
        {"240p - MP4", 4, true},    // nothing lower: the nearest above
        {"3", 3, false},            // an index, as tavrix-cli takes it
        {"5", -1, false},           // past the end
        {"Medium - MP4", -1, false} // no height to go by
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.wanted);
        QString note;
        EXPECT_EQ(FindQuality(entry, c.wanted, &note), c.index);
        EXPECT_EQ(!note.isEmpty(), c.noted) << note.toStdString();
        if (c.noted) {
            EXPECT_TRUE(note.contains(entry.at(c.index))) << note.toStdString();
        }
    }
    QString note;
    EXPECT_EQ(FindQuality({}, "", &note), -1);
}

TEST(SelectEntries, CountsFromOneInPageOrder) {
    const struct {
        const char *selection;
        std::optional<QList<int>> chosen;
    } cases[] = {
        {"", QList<int>{0, 1, 2, 3, 4}},
        {"1-3,5", QList<int>{0, 1, 2, 4}},
        {"5, 2-3 ,2", QList<int>{1, 2, 4}}, // page order, each once
        {"4-9", QList<int>{3, 4}},          // past the end: left out
        {"7", QList<int>{}},
        {"0", std::nullopt},
        {"3-1", std::nullopt},
        {"1,,2", std::nullopt},
        {"-2", std::nullopt},
        {"a", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selection);
        EXPECT_EQ(SelectEntries(c.selection, 5), c.chosen);
    }
}
