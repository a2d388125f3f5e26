/*
 * Checks the segmented progress bar by painting it into an image and reading single pixels, and by
 * reading its properties back after each setter. Most drawing tests start from the main window's
 * look, then change the one setting under test. The scrolling tests step the bar by hand for exact
 * sequences, while the last test lets the real animation run in the event loop.
 */
#include "controls/busybar.h"

#include "rendering.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QColor kRed(255, 0, 0);
// An unlit bar has a third of the lit colour's value in each channel: 255 / 3 = 85.
const QColor kDarkRed(85, 0, 0);
const QColor kFace(212, 208, 199);

// The main window's bar: 100 x 16, both colours red on the face colour, bar size 12.
void styleLikeWindow(BusyBar &bar) {
    // The size comes first because the largest bar size accepted depends on it.
    bar.resize(100, 16);
    bar.setLowColor(kRed);
    bar.setHighColor(kRed);
    bar.setBackColor(kFace);
    bar.setMaximum(100);
    bar.setBarSize(12);
    bar.setBreakPosition(99);
}

// Lit bars of a horizontal bar, counted at each bar's centre from the left.
int litBars(BusyBar &bar, const QColor &lit) {
    const QImage img = render(bar);
    int n = 0;
    for (int i = 0; i < bar.barCount(); ++i) {
        // With bar size 12 the sampled points are x = 7, 19, ... 91. The last two pixels of each
        // step are the gap, hence the - 2.
        const int x = 2 + i * bar.barSize() + (bar.barSize() - 2) / 2;
        if (img.pixelColor(x, bar.height() / 2) == lit)
            ++n;
    }
    return n;
}

// Makes the inherited step function public so that tests can tick the bar without waiting for its
// timer.
class StepperBar : public BusyBar {
public:
    using BusyBar::advance;
};

} // namespace

TEST(BusyBar, WindowBarAtHalfShowsFourLitAndFourDarkBars) {
    BusyBar bar;
    styleLikeWindow(bar);
    bar.setPosition(50);
    const QImage img = render(bar);
    ASSERT_EQ(bar.barCount(), 8);
    for (int i = 0; i < 8; ++i) {
        // Bars start at x = 2, 14, ... 86, so the eighth ends at 95 and x = 98 lies beyond it and
        // its gap.
        const int left = 2 + 12 * i;
        const QColor expected = i < 4 ? kRed : kDarkRed;
        SCOPED_TRACE(i);
        // Each bar covers x = left .. left + 9 and y = 2 .. 13.
        for (QPoint p :
             {QPoint(left, 2), QPoint(left + 9, 2), QPoint(left, 13), QPoint(left + 9, 13)})
            EXPECT_EQ(img.pixelColor(p), expected) << p.x() << "," << p.y();
        EXPECT_EQ(img.pixelColor(left + 10, 8), kFace); // the gap
        EXPECT_EQ(img.pixelColor(left + 11, 8), kFace);
        EXPECT_EQ(img.pixelColor(left + 5, 1), kFace);
        EXPECT_EQ(img.pixelColor(left + 5, 14), kFace);
    }
    EXPECT_EQ(img.pixelColor(0, 8), kFace);
    EXPECT_EQ(img.pixelColor(98, 8), kFace); // right of the last bar
}

TEST(BusyBar, LitBarCountFollowsPositionRoundingHalfToEven) {
    struct Case {
        int width, barSize, position, lit;
    } cases[] = {
        // The window's 8 bars over the positions 0, 10, ... 100.
        {100, 12, 0, 0},
        {100, 12, 10, 1},
        {100, 12, 20, 2},
        {100, 12, 30, 2},
        {100, 12, 40, 3},
        {100, 12, 50, 4},
        {100, 12, 60, 5},
        {100, 12, 70, 6},
        {100, 12, 80, 6},
        {100, 12, 90, 7},
        {100, 12, 100, 8},
        // Exact halves go to the even neighbour: 9 bars at 50 is 4.5, 10 bars
        // at 15/25/35 are 1.5/2.5/3.5.
        {100, 10, 50, 4},
        {102, 10, 15, 2},
        {102, 10, 25, 2},
        {102, 10, 35, 4},
        // A negative position draws an empty bar.
        {100, 12, -10, 0},
        {100, 12, -1000, 0},
    };
    // The number lit is position * bars / 100, rounded. With 8 bars, position 30 gives 2.4 and
    // lights 2, while 90 gives 7.2 and lights 7. Width matters too: bar size 10 fits 9 bars in 100
    // pixels but 10 bars in 102.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << " wide, bar " << c.barSize << ", position " << c.position);
        BusyBar bar;
        styleLikeWindow(bar);
        bar.resize(c.width, 16);
        bar.setBarSize(c.barSize);
        bar.setPosition(c.position);
        EXPECT_EQ(litBars(bar, kRed), c.lit);
    }
}

TEST(BusyBar, BreakPosColoursTheFarEndOfTheBar) {
    const QColor low(0, 200, 0), hi(0, 0, 240);
    BusyBar bar;
    bar.resize(100, 16);
    bar.setBarSize(12);
    bar.setLowColor(low);
    bar.setHighColor(hi);
    bar.setBreakPosition(50);
    // At the maximum every bar is lit, so only the break position decides the colours.
    bar.setPosition(100);
    const QImage img = render(bar);
    // 8 bars, break at half: the right four use the high colour.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(img.pixelColor(2 + 12 * i + 5, 8), i < 4 ? low : hi) << i;
}

TEST(BusyBar, VerticalBarLightsFromTheBottom) {
    const QColor low(0, 200, 0), hi(0, 0, 240);
    BusyBar bar;
    styleLikeWindow(bar);
    bar.move(5, 7);
    bar.setLowColor(low);
    bar.setHighColor(hi);
    bar.setBreakPosition(50);
    bar.setOrientation(BusyBar::VerticalBars);
    EXPECT_EQ(bar.geometry(), QRect(5, 7, 16, 100)); // width and height swapped
    bar.setPosition(50);
    const QImage img = render(bar);
    ASSERT_EQ(bar.barCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const int top = 2 + 12 * i;
        // Top three bars high, bottom four lit.
        const QColor base = i < 3 ? hi : low;
        // Index 0 is the top bar. Bars 0 to 2 are the dark high colour (0, 0, 80), bar 3 the dark
        // low colour (0, 66, 0), and bars 4 to 7 the full low colour.
        const QColor expected =
            i >= 4 ? base : QColor(base.red() / 3, base.green() / 3, base.blue() / 3);
        EXPECT_EQ(img.pixelColor(2, top), expected) << i;
        EXPECT_EQ(img.pixelColor(13, top + 9), expected) << i;
        EXPECT_EQ(img.pixelColor(8, top + 10), kFace) << i;
    }
    bar.setOrientation(BusyBar::HorizontalBars);
    EXPECT_EQ(bar.geometry(), QRect(5, 7, 100, 16));
}

TEST(BusyBar, SettersRefuseValuesOutOfRange) {
    BusyBar bar;
    styleLikeWindow(bar);
    bar.setPosition(40);
    // A position above the maximum is ignored rather than clamped, so 40 stays. Negative values
    // are accepted and kept as they are.
    bar.setPosition(101);
    EXPECT_EQ(bar.position(), 40);
    bar.setPosition(-5);
    EXPECT_EQ(bar.position(), -5);

    // The break position takes 0 to 99; a refused value leaves the previous one in place.
    for (int refused : {100, 255, -1}) {
        bar.setBreakPosition(refused);
        EXPECT_EQ(bar.breakPosition(), 99) << refused;
    }
    bar.setBreakPosition(0);
    EXPECT_EQ(bar.breakPosition(), 0);

    // 100 wide: at most 95.
    for (int refused : {96, 200, 0, -3}) {
        bar.setBarSize(refused);
        EXPECT_EQ(bar.barSize(), 12) << refused;
    }
    bar.setBarSize(95);
    EXPECT_EQ(bar.barSize(), 95);
    // A single bar of 95 fits the 98 pixels right of the margin; at size 10 there is room for 9.
    EXPECT_EQ(bar.barCount(), 1);
    bar.setBarSize(10);
    EXPECT_EQ(bar.barCount(), 9);

    // A maximum of zero is refused, which keeps the earlier 100.
    bar.setMaximum(0);
    EXPECT_EQ(bar.maximum(), 100);
    render(bar); // still paints
}

TEST(BusyBar, VerticalBarSizeMustFitTheHeight) {
    BusyBar bar; // 102 x 16
    bar.setOrientation(BusyBar::VerticalBars);
    ASSERT_EQ(bar.size(), QSize(16, 102));
    // The limit is the length less 5: 98 is refused on a height of 102 and the default of 10
    // stays, while 97 below is accepted.
    bar.setBarSize(98);
    EXPECT_EQ(bar.barSize(), 10);
    bar.setBarSize(20); // wider than the bar, but the height is what counts
    EXPECT_EQ(bar.barSize(), 20);
    EXPECT_EQ(bar.barCount(), 5);
    bar.setBarSize(97);
    EXPECT_EQ(bar.barSize(), 97);
}

TEST(BusyBar, ScrollRunsBackAndForthInStepsOfTen) {
    StepperBar bar;
    std::vector<int> seen;
    // Ten ticks climb to 100, ten more fall to 0 and the last two climb again. Each end value is
    // reported once, without a pause at the turn.
    for (int tick = 0; tick < 22; ++tick) {
        bar.advance();
        seen.push_back(bar.position());
    }
    const std::vector<int> expected{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 90,
                                    80, 70, 60, 50, 40, 30, 20, 10, 0,  10,  20};
    EXPECT_EQ(seen, expected);
}

TEST(BusyBar, ScrollTurnsBelowAMaximumThatIsNoMultipleOfTen) {
    StepperBar bar;
    bar.setMaximum(25);
    std::vector<int> seen;
    for (int tick = 0; tick < 6; ++tick) {
        bar.advance();
        seen.push_back(bar.position());
    }
    // After 20 a step to 30 would pass the maximum, so the bar turns and counts down from 25,
    // giving 15 and 5. The next step would go below 0, so it turns again and counts up from 0 to
    // 10.
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 15, 5, 10, 20}));
}

TEST(BusyBar, ActivoShowsAndAnimatesThenHidesAndKeepsPosition) {
    BusyBar bar;
    styleLikeWindow(bar);
    EXPECT_FALSE(bar.isVisible());
    bar.setAnimating(true);
    EXPECT_TRUE(bar.isAnimating());
    EXPECT_TRUE(bar.isVisible());
    // Runs the event loop until the timer has moved the bar at least two steps, or the wait times
    // out.
    QTRY_VERIFY(bar.position() >= 20);

    bar.setAnimating(false);
    EXPECT_FALSE(bar.isAnimating());
    EXPECT_FALSE(bar.isVisible());
    const int stopped = bar.position();
    // The wait keeps handling events, so a timer still running would move the bar and fail the
    // next check.
    QTest::qWait(350);
    EXPECT_EQ(bar.position(), stopped);

    // Starting again must move the bar on from where it stopped.
    bar.setAnimating(true);
    QTRY_VERIFY(bar.position() != stopped);
    bar.setAnimating(false);
}
