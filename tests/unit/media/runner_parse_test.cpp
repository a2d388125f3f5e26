#include "media/ffmpegprogress.h"
#include "media/ffmpegtail.h"

#include <gtest/gtest.h>

TEST(RunnerParse, ProgressTimeAndStep) {
    // Duration, bar position and maximum going in; the time text, progressSeconds,
    // Duration and percentage (-1: bar and status untouched) coming out.
    struct Case {
        const char *chunk;
        qint32 duration;
        int barPosition;
        const char *time;
        qint32 proCount;
        qint32 durationAfter;
        int posicion;
    } cases[] = {
        {"frame=  250 fps=0.0 q=-1.0 size=     256kB time=00:00:10.01 bitrate= 422.6kbits/s "
         "speed=9.9x    \r",
         200, 0, "10", 10, 200, 5},
        {"size=      12kB time=83.45 bitrate= 1.2kbits/s speed=20x", 200, 0, "83", 83, 200, 41},
        // No fractional part: not a number, the bar's position plus one.
        {"size=      12kB time=00:01:05 bitrate= 1.2kbits/s", 200, 7, "time=00:01:05", 8, 200, -1},
        {"size=N/A time=N/A bitrate=N/A speed=N/A", 200, 3, "time=N/A", 4, 200, -1},
        // The last of several progress lines counts.
        {"size= 1kB time=00:00:01.00 bitrate= 1kbits/s speed=1x\rsize= 2kB "
         "time=00:00:03.50 bitrate= 1kbits/s speed=1x\r",
         10, 0, "3", 3, 10, 30},
        // A chunk that ends inside the value still yields it.
        {"frame=   50 fps=0.0 q=-1.0 size=     256kB time=00:00:02.50", 10, 0, "2", 2, 10, 20},
        {"size= 1kB time=01:02:03.00 bitrate= 1kbits/s", 7200, 0, "3723", 3723, 7200, 51},
        // At or beyond the source length: the bar's maximum, never more.
        {"size= 1kB time=00:05:00.00 bitrate= 1kbits/s", 200, 0, "300", 200, 200, 100},
        // A time of 0 counts as one second, and the bar never shows less than 1.
        {"size= 1kB time=00:00:00.00 bitrate= 1kbits/s", 200, 0, "0", 1, 200, 1},
        // No usable source length: raised to 1, every time shows the maximum.
        {"size= 1kB time=00:00:03.00 bitrate= 1kbits/s", 0, 0, "3", 1, 1, 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chunk);
        const QString time = ProgressTime(QString::fromUtf8(c.chunk));
        EXPECT_EQ(time, QString::fromUtf8(c.time));
        const ProgressStep step = ApplyProgressTime(time, c.duration, c.barPosition, 100);
        EXPECT_EQ(step.progressSeconds, c.proCount);
        EXPECT_EQ(step.duration, c.durationAfter);
        EXPECT_EQ(step.percent.value_or(-1), c.posicion);
    }
}

TEST(RunnerParse, ProgressTimeEmptyBeforeTheDot) {
    EXPECT_EQ(ProgressTime("size= 1kB time=.50 bitrate= 1kbits/s"), QString());
}

TEST(RunnerParse, PercentageStopsAtTheBarMaximum) {
    EXPECT_EQ(ApplyProgressTime("150", 200, 0, 50).percent.value_or(-1), 50);
}

TEST(RunnerParse, ClockSeconds) {
    struct Case {
        const char *clock, *seconds;
    } cases[] = {
        {"01:02:03", "3723"}, {"00:00:10", "10"}, {"99:59:59", "359999"},
        {"00:01", "60"},      {"", "0"},          {"ab:cd:ef", "0"},
        {"1:02:03", "3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClockSeconds(c.clock), QString(c.seconds)) << c.clock;
}

TEST(RunnerTail, EmptiedOnlyBeyondTheLimit) {
    for (const qsizetype held : {qsizetype(2000), qsizetype(2001)}) {
        OutputTail tail;
        tail.append(QByteArray(held, 'a'));
        tail.append("b");
        EXPECT_EQ(tail.text().size(), held == 2000 ? 2001 : 1) << held;
    }
}

TEST(RunnerTail, MarkerSurvivesTheEmptying) {
    OutputTail gone;
    gone.append("video:53kB audio:36kB muxing overhead: 16.1%\n");
    gone.append(QByteArray(2000, 'x'));
    gone.append("more output");
    EXPECT_FALSE(gone.text().contains("muxing overhead"));
    EXPECT_TRUE(gone.succeeded());

    OutputTail cut; // the emptying falls inside the marker
    cut.append(QByteArray(1990, 'x') + "muxing over");
    cut.append("head: 1%");
    EXPECT_EQ(cut.text(), QByteArray("head: 1%"));
    EXPECT_TRUE(cut.succeeded());

    OutputTail none;
    none.append(QByteArray(3000, 'x'));
    none.append("Conversion failed!");
    EXPECT_FALSE(none.succeeded());

    gone.clear();
    EXPECT_FALSE(gone.succeeded());
}
