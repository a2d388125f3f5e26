// ffmpeg's metadata files of chapters, read and written.
#include "pipelines/steps/chapterplan.h"

#include <gtest/gtest.h>

TEST(ChapterPlan, MetadataFilesRoundTrip) {
    const ChapterList chapters = {{0, 61.5, "Intro = a; b #c \\ d"}, {61.5, 3600, "Zwei\nZeilen"}};
    const QByteArray text = FfmetadataText(chapters);
    EXPECT_TRUE(text.startsWith(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=61500\n"))
        << text.constData();
    EXPECT_EQ(ParseFfmetadataChapters(text), chapters);

    // What ffmpeg prints: other sections and keys, another time base, a
    // chapter of no length left out.
    const QByteArray printed = ";FFMETADATA1\nmajor_brand=isom\ntitle=Clip\n"
                               "[CHAPTER]\nTIMEBASE=1/1000000000\nSTART=0\nEND=2000000000\n"
                               "title=Picture\n[STREAM]\ntitle=x\n[CHAPTER]\nTIMEBASE=1/10\n"
                               "START=20\nEND=40\ntitle=B\n[CHAPTER]\nSTART=5\nEND=5\n";
    EXPECT_EQ(ParseFfmetadataChapters(printed), ChapterList({{0, 2, "Picture"}, {2, 4, "B"}}));
    EXPECT_TRUE(ParseFfmetadataChapters(";FFMETADATA1\ntitle=x\n").isEmpty());

    EXPECT_EQ(ChapterMuxer(".M4A"), "mp4");
    EXPECT_EQ(ChapterMuxer(".mkv"), "matroska");
    EXPECT_EQ(ChapterMuxer(".webm"), "webm");
    EXPECT_FALSE(ContainerHoldsChapters(".avi"));
}
