#include "pipelines/queueentries.h"
#include "pipelines/queuequality.h"

#include <gtest/gtest.h>

namespace {

Quality Video(int height, int fps, const char *container) {
    Quality q;
    q.source = QualitySource::YtdlpPair;
    q.height = height;
    q.fps = fps;
    q.container = container;
    q.url = "http://127.0.0.1/" + QByteArray::number(height);
    return q;
}

Quality Sound(const char *container) {
    Quality q;
    q.source = QualitySource::YtdlpFormat;
    q.audioOnly = true;
    q.container = container;
    return q;
}

} // namespace

TEST(PickQuality, TakesTheLabelElseTheNearestLowerHeight) {
    const QList<Quality> entry{Video(1080, 30, "mp4"), Video(1080, 30, "webm"),
                               Video(720, 60, "mp4"), Video(480, 25, "webm"),
                               Video(360, 30, "mp4")};
    Quality fresh = Video(480, 25, "webm"); // as a saved queue keeps it: no address
    fresh.url.clear();
    Quality sound = Sound("m4a");
    const struct {
        const char *name;
        QualityWish wish;
        int index;
        bool noted;
    } cases[] = {
        {"no choice: the first", {}, 0, false},
        {"as it is", {std::nullopt, "480p - WebM"}, 3, false},
        {"case aside", {std::nullopt, "480P - webm"}, 3, false},
        {"the value, by its label", {fresh, {}}, 3, false},
        {"lacking: the next lower, same container", {std::nullopt, "1440p - MP4"}, 0, true},
        {"", {std::nullopt, "1440p - WebM"}, 1, true},
        {"720p60 is the same height", {std::nullopt, "720p - MP4"}, 2, true},
        {"a height alone", {std::nullopt, "720p"}, 2, true},
        {"480p is lower, though WebM", {std::nullopt, "540p - MP4"}, 3, true},
        {"a lacking value", {Video(540, 30, "mp4"), {}}, 3, true},
        {"nothing lower: the nearest above", {std::nullopt, "240p - MP4"}, 4, true},
        {"an index, as tavrix-cli takes it", {std::nullopt, "3"}, 3, false},
        {"past the end", {std::nullopt, "5"}, -1, false},
        {"no height to go by", {std::nullopt, "Medium - MP4"}, -1, false},
        {"sound only, not listed", {sound, {}}, -1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name + (" " + c.wish.shown()).toStdString());
        QString note;
        EXPECT_EQ(PickQuality(entry, c.wish, &note), c.index);
        EXPECT_EQ(!note.isEmpty(), c.noted) << note.toStdString();
        if (c.noted) {
            EXPECT_EQ(note, "\"" + c.wish.shown() + "\" is not offered here: \"" +
                                entry.at(c.index).label() + "\" is taken instead");
        }
    }
    QString note;
    EXPECT_EQ(PickQuality({}, {}, &note), -1);
}

TEST(PickQuality, GoesByTheValuesNotTheirLabels) {
    // The stream map's "WebM 1080" names its height without a "p".
    Quality webm = Video(1080, 30, "webm");
    webm.source = QualitySource::StreamMap;
    webm.name = "WebM 1080";
    Quality mp4 = Video(720, 30, "mp4");
    mp4.name = "720p";
    QString note;
    EXPECT_EQ(PickQuality({mp4, webm}, {std::nullopt, "1080p - MP4"}, &note), 1);
    EXPECT_EQ(note, "\"1080p - MP4\" is not offered here: \"WebM 1080 - WebM\" is taken instead");

    // A page of sound only offers no height: a wished one is not there.
    const QList<Quality> sounds{Sound("m4a"), Sound("webm")};
    EXPECT_EQ(PickQuality(sounds, {std::nullopt, "720p"}, &note), -1);
    EXPECT_EQ(PickQuality(sounds, {Sound("webm"), {}}, &note), 1);
    EXPECT_TRUE(note.isEmpty());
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
