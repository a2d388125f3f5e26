/*
 * Paints a TMZorvWait into an image and checks single pixels, so geometry, colours and the number
 * of lit bars are tested as they appear on screen. styleLikeWindow gives several tests the same
 * starting look, and litBars turns one painting into a count. Further tests check which values the
 * setters refuse, step the position by hand through StepperBar, and let the real animation run in
 * the event loop.
 */
#include "controls/tzorvwait.h"

#include "rendering.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QColor kRed(255, 0, 0);
// An unlit bar has a third of each channel of its lit colour: 255 / 3 = 85.
const QColor kDarkRed(85, 0, 0);
const QColor kFace(212, 208, 199);

// The main window's bar: 100 x 16, both colours red on the face colour, bar size 12.
void styleLikeWindow(TMZorvWait &bar) {
    // The size comes before setBarSize, which checks its value against the current length: at 100
    // wide, 95 is the largest size accepted.
    bar.resize(100, 16);
    bar.setColorLow(kRed);
    bar.setColorHi(kRed);
    bar.setBackColor(kFace);
    bar.setMaxValue(100);
    bar.setBarSize(12);
    // The highest break position the setter test sees accepted; 100 is refused. With both colours
    // red the break does not show anyway.
    bar.setBreakPos(99);
}

// Lit bars of a horizontal bar, counted at each bar's centre from the left.
int litBars(TMZorvWait &bar, const QColor &lit) {
    // Painted once and sampled at mid height, so every bar is judged from the same picture.
    const QImage img = render(bar);
    int n = 0;
    for (int i = 0; i < bar.barCount(); ++i) {
        // The margin is 2 pixels and BarSize is the pitch, a 2 pixel gap included. At size 12 a
        // bar is 10 wide, so bar 0 is sampled at 2 + 0 + 5 = 7 and bar 1 at 19.
        const int x = 2 + i * bar.BarSize() + (bar.BarSize() - 2) / 2;
        if (img.pixelColor(x, bar.height() / 2) == lit)
            ++n;
    }
    return n;
}

// The using-declaration makes Scroll callable from the tests, which can then take one step at a
// time without waiting for the animation.
class StepperBar : public TMZorvWait {
public:
    using TMZorvWait::Scroll;
};

} // namespace

TEST(TMZorvWait, WindowBarAtHalfShowsFourLitAndFourDarkBars) {
    TMZorvWait bar;
    styleLikeWindow(bar);
    bar.setPosition(50);
    const QImage img = render(bar);
    // The counts in these tests fit (length - 2) / BarSize in whole numbers: 98 / 12 gives 8. The
    // loop below relies on eight bars, hence ASSERT.
    ASSERT_EQ(bar.barCount(), 8);
    for (int i = 0; i < 8; ++i) {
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
    // The last bar starts at 2 + 12 * 7 = 86 and ends at 95, followed by its gap at 96 and 97.
    EXPECT_EQ(img.pixelColor(98, 8), kFace); // right of the last bar
}

// The expected count is position * bars / maximum, rounded to the nearest whole number. With 8
// bars, position 30 gives 2.4 and lights 2, while 70 gives 5.6 and lights 6.
TEST(TMZorvWait, LitBarCountFollowsPositionRoundingHalfToEven) {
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
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << " wide, bar " << c.barSize << ", position " << c.position);
        TMZorvWait bar;
        styleLikeWindow(bar);
        // The width decides the bar count at size 10: 100 wide holds 98 / 10 = 9 bars, 102 wide
        // holds 10. It is set before the bar size because that is checked against it.
        bar.resize(c.width, 16);
        bar.setBarSize(c.barSize);
        bar.setPosition(c.position);
        EXPECT_EQ(litBars(bar, kRed), c.lit);
    }
}

TEST(TMZorvWait, BreakPosColoursTheFarEndOfTheBar) {
    const QColor low(0, 200, 0), hi(0, 0, 240);
    TMZorvWait bar;
    bar.resize(100, 16);
    bar.setBarSize(12);
    bar.setColorLow(low);
    bar.setColorHi(hi);
    bar.setBreakPos(50);
    // A full position lights all bars, so a colour can differ only because of the break. The
    // maximum is left at its default of 100, where the scroll test also turns.
    bar.setPosition(100);
    const QImage img = render(bar);
    // 8 bars, break at half: the right four use the high colour.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(img.pixelColor(2 + 12 * i + 5, 8), i < 4 ? low : hi) << i;
}

TEST(TMZorvWait, VerticalBarLightsFromTheBottom) {
    const QColor low(0, 200, 0), hi(0, 0, 240);
    TMZorvWait bar;
    styleLikeWindow(bar);
    // Moved off the origin so the geometry checks also show that turning the bar keeps its
    // top-left corner.
    bar.move(5, 7);
    bar.setColorLow(low);
    bar.setColorHi(hi);
    bar.setBreakPos(50);
    bar.setOrientation(TMZorvWait::trVertical);
    EXPECT_EQ(bar.geometry(), QRect(5, 7, 16, 100)); // width and height swapped
    bar.setPosition(50);
    const QImage img = render(bar);
    ASSERT_EQ(bar.barCount(), 8);
    for (int i = 0; i < 8; ++i) {
        // Bars are indexed from the top here, while lighting starts at the bottom: at position 50
        // the bars 4 to 7 are lit. The split is not that of the horizontal bar: at break 50 five
        // bars are low and three high, not four and four.
        const int top = 2 + 12 * i;
        // Top three bars high, bottom four lit.
        const QColor base = i < 3 ? hi : low;
        const QColor expected =
            i >= 4 ? base : QColor(base.red() / 3, base.green() / 3, base.blue() / 3);
        EXPECT_EQ(img.pixelColor(2, top), expected) << i;
        EXPECT_EQ(img.pixelColor(13, top + 9), expected) << i;
        EXPECT_EQ(img.pixelColor(8, top + 10), kFace) << i;
    }
    // Turning back swaps the sides again, so the round trip ends at the first geometry.
    bar.setOrientation(TMZorvWait::trHorizontal);
    EXPECT_EQ(bar.geometry(), QRect(5, 7, 100, 16));
}

TEST(TMZorvWait, SettersRefuseValuesOutOfRange) {
    TMZorvWait bar;
    styleLikeWindow(bar);
    bar.setPosition(40);
    // Above the maximum of 100 the call is ignored and the old position stays; it is not clamped
    // to 100. Below zero there is no such check.
    bar.setPosition(101);
    EXPECT_EQ(bar.Position(), 40);
    bar.setPosition(-5);
    EXPECT_EQ(bar.Position(), -5);

    // Each refused value must leave the 99 set by styleLikeWindow; valid positions run from 0 to
    // 99.
    for (int refused : {100, 255, -1}) {
        bar.setBreakPos(refused);
        EXPECT_EQ(bar.BreakPos(), 99) << refused;
    }
    bar.setBreakPos(0);
    EXPECT_EQ(bar.BreakPos(), 0);

    // 100 wide: at most 95.
    for (int refused : {96, 200, 0, -3}) {
        bar.setBarSize(refused);
        EXPECT_EQ(bar.BarSize(), 12) << refused;
    }
    bar.setBarSize(95);
    EXPECT_EQ(bar.BarSize(), 95);
    // One bar is left: (100 - 2) / 95 is 1.
    EXPECT_EQ(bar.barCount(), 1);
    bar.setBarSize(10);
    EXPECT_EQ(bar.barCount(), 9);

    // A maximum of zero is refused, so the position is never scaled by zero when painting.
    bar.setMaxValue(0);
    EXPECT_EQ(bar.MaxValue(), 100);
    render(bar); // still paints
}

TEST(TMZorvWait, VerticalBarSizeMustFitTheHeight) {
    TMZorvWait bar; // 102 x 16
    bar.setOrientation(TMZorvWait::trVertical);
    ASSERT_EQ(bar.size(), QSize(16, 102));
    // The limit is the length less 5, here 102 - 5 = 97, so 98 is refused and the default size of
    // 10 stays.
    bar.setBarSize(98);
    EXPECT_EQ(bar.BarSize(), 10);
    bar.setBarSize(20); // wider than the bar, but the height is what counts
    EXPECT_EQ(bar.BarSize(), 20);
    EXPECT_EQ(bar.barCount(), 5);
    bar.setBarSize(97);
    EXPECT_EQ(bar.BarSize(), 97);
}

TEST(TMZorvWait, ScrollRunsBackAndForthInStepsOfTen) {
    StepperBar bar;
    std::vector<int> seen;
    // Ten steps reach 100, ten more return to 0, and the last two show the second turn.
    for (int tick = 0; tick < 22; ++tick) {
        bar.Scroll();
        seen.push_back(bar.Position());
    }
    const std::vector<int> expected{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 90,
                                    80, 70, 60, 50, 40, 30, 20, 10, 0,  10,  20};
    EXPECT_EQ(seen, expected);
}

TEST(TMZorvWait, ScrollTurnsBelowAMaximumThatIsNoMultipleOfTen) {
    StepperBar bar;
    bar.setMaxValue(25);
    std::vector<int> seen;
    for (int tick = 0; tick < 6; ++tick) {
        bar.Scroll();
        seen.push_back(bar.Position());
    }
    // A turn steps from the end itself. After 20 the next step would pass 25, so 25 - 10 = 15
    // follows; after 5 it would fall below 0, so 0 + 10 = 10 follows.
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 15, 5, 10, 20}));
}

TEST(TMZorvWait, ActivoShowsAndAnimatesThenHidesAndKeepsPosition) {
    TMZorvWait bar;
    styleLikeWindow(bar);
    EXPECT_FALSE(bar.isVisible());
    bar.setActivo(true);
    EXPECT_TRUE(bar.activo());
    EXPECT_TRUE(bar.isVisible());
    // QTRY_VERIFY runs the event loop until the condition holds or its time is up, which lets the
    // animation step. Reaching 20 takes more than a single step of ten.
    QTRY_VERIFY(bar.Position() >= 20);

    bar.setActivo(false);
    EXPECT_FALSE(bar.activo());
    EXPECT_FALSE(bar.isVisible());
    const int stopped = bar.Position();
    // qWait keeps handling events, so an animation still running would move the position during
    // the wait.
    QTest::qWait(350);
    EXPECT_EQ(bar.Position(), stopped);

    bar.setActivo(true);
    // Starting again must move the position on from where it stopped.
    QTRY_VERIFY(bar.Position() != stopped);
    bar.setActivo(false);
}
