/*
 * Paints a ValidationMarker and reads the pixels back to find where its picture, caption and focus
 * frame land, and which picture its state selects. The helper marked builds pictures with one odd
 * corner pixel, while boundsOf and captionBounds turn a painting into rectangles that can be
 * compared. Signal spies and a parent that records keys check that the state changes through setOn
 * and toggle but not through mouse or keyboard. The tests on focus need a shown, active window;
 * the others paint the widget without showing it.
 */
#include "controls/validationmarker.h"

#include "rendering.h"

#include <QImage>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QColor kBlue(0, 0, 255);
// Must differ from the fill colours passed to marked, or the fill would turn transparent along
// with the corner.
const QColor kGround(0, 255, 0);
const QColor kWhite(255, 255, 255);

// A solid picture whose bottom-left pixel is a different colour: that colour
// is drawn transparent, the rest shows where the picture went.
QPixmap marked(QSize size, const QColor &fill = kBlue) {
    // RGB32 has no alpha channel, so any transparency seen later comes from the marker's handling
    // of the corner colour and not from the picture.
    QImage img(size, QImage::Format_RGB32);
    img.fill(fill);
    img.setPixelColor(0, size.height() - 1, kGround);
    return QPixmap::fromImage(img);
}

QRect boundsOf(const QImage &img, const QColor &c) {
    // A null rectangle joined with a pixel becomes that pixel, so the result grows from the first
    // match and stays null if the colour does not occur.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == c)
                r |= QRect(x, y, 1, 1);
    return r;
}

// Pixels that are neither the background, the picture nor its transparent corner.
QRect captionBounds(const QImage &img) {
    // Found by exclusion because smoothed text is drawn in many shades. This works only while the
    // marker is coloured kWhite and its picture is filled with kBlue.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c != kWhite && c != kBlue)
                r |= QRect(x, y, 1, 1);
        }
    return r;
}

// Stands in for the window around a marker. Qt passes a key event that a child ignores on to its
// parent, so the keys listed here are those the marker did not take.
class KeyRecorder : public QWidget {
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *e) override { keys << e->key(); }
};

} // namespace

TEST(ValidationMarker, PicturePlacementAndCaptionAreaFollowTextPosition) {
    using TP = ValidationMarker::CaptionPlace;
    // For an 80 x 60 control and a 20 x 10 picture the centred position is (80 - 20) / 2 = 30 and
    // (60 - 10) / 2 = 25. A caption on one side pushes the picture against the opposite edge, for
    // example to x = 80 - 20 = 60, and gets the space that is left.
    struct Case {
        TP pos;
        QSize control, picture;
        QPoint at;         // picture's top-left
        QRect captionArea; // where the caption must stay
    } cases[] = {
        {ValidationMarker::NoCaption, {28, 28}, {28, 28}, {0, 0}, {0, 0, 28, 28}},
        {ValidationMarker::NoCaption, {80, 60}, {20, 10}, {30, 25}, {0, 0, 80, 60}},
        {ValidationMarker::CaptionLeft, {80, 60}, {20, 10}, {60, 25}, {0, 0, 60, 60}},
        {ValidationMarker::CaptionRight, {80, 60}, {20, 10}, {0, 25}, {20, 0, 60, 60}},
        {ValidationMarker::CaptionAbove, {80, 60}, {20, 10}, {30, 50}, {0, 0, 80, 50}},
        {ValidationMarker::CaptionBelow, {80, 60}, {20, 10}, {30, 0}, {0, 10, 80, 50}},
        // Odd differences halve toward zero.
        {ValidationMarker::NoCaption, {81, 61}, {20, 10}, {30, 25}, {0, 0, 81, 61}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << int(c.pos) << " control "
                                        << c.control.width() << "x" << c.control.height());
        ValidationMarker sw;
        sw.resize(c.control);
        sw.setColor(kWhite);
        sw.setOffPicture(marked(c.picture));
        sw.setCaptionPlace(c.pos);

        // Painted before the caption is set, so no text can cover the blue being measured.
        const QImage bare = render(sw);
        // The transparent corner shows the control's colour.
        const QRect expected(c.at, c.picture);
        // The transparent corner does not shrink the bounds, since other blue pixels lie in the
        // same row and column.
        EXPECT_EQ(boundsOf(bare, kBlue), expected);
        EXPECT_EQ(bare.pixelColor(expected.bottomLeft()), kWhite);

        if (c.pos == ValidationMarker::NoCaption)
            continue; // the caption lies over the picture there
        sw.setCaption("Wi");
        const QRect text = captionBounds(render(sw));
        // Stops here if no text was painted, since the checks below would then measure an empty
        // rectangle.
        ASSERT_FALSE(text.isEmpty());
        EXPECT_TRUE(c.captionArea.contains(text))
            << text.x() << "," << text.y() << " " << text.width() << "x" << text.height();
        // Centred horizontally and vertically within its area, to a pixel or two.
        EXPECT_NEAR(text.center().x(), c.captionArea.center().x(), 3);
        EXPECT_NEAR(text.center().y(), c.captionArea.center().y(), 4);
    }
}

TEST(ValidationMarker, PictureLargerThanControlIsCutOnBothSides) {
    // (28 - 41) / 2 truncates to -6, so the picture starts at -6.
    QImage img(41, 41, QImage::Format_RGB32);
    // The bottom-left pixel is blue as well, which makes blue the transparent colour, so the test
    // relies on the two marked pixels alone.
    img.fill(kBlue);
    // With the start at -6, picture pixel 6 lands on 0 and pixel 33 on 27. Rounding down to -7
    // would move both marks by one and fail the test.
    img.setPixelColor(6, 6, Qt::red);      // lands on the control's top-left
    img.setPixelColor(33, 33, Qt::yellow); // lands on its bottom-right
    ValidationMarker sw;
    sw.resize(28, 28);
    sw.setOnPicture(QPixmap::fromImage(img));
    sw.setOn(true);
    const QImage out = render(sw);
    EXPECT_EQ(out.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(out.pixelColor(27, 27), QColor(Qt::yellow));
}

TEST(ValidationMarker, ShowsThePictureOfItsState) {
    const QColor green(0, 160, 0), red(200, 0, 0);
    ValidationMarker sw; // styled like the window's markers
    sw.resize(28, 28);
    sw.setCaption(" ");
    sw.setShowFocus(false);
    sw.setColor(QColor(212, 208, 199));
    sw.setOnPicture(marked({28, 28}, green));
    sw.setOffPicture(marked({28, 28}, red));
    // The centre is clear of the transparent corner, and the blank caption leaves no ink there.
    EXPECT_EQ(render(sw).pixelColor(14, 14), red);
    sw.setOn(true);
    EXPECT_EQ(render(sw).pixelColor(14, 14), green);
    // The picture fills the control, so its transparent corner lies at (0, 27) and shows the
    // control's colour.
    EXPECT_EQ(render(sw).pixelColor(0, 27), QColor(212, 208, 199));
}

TEST(ValidationMarker, BuiltInPicturesUntilPicturesAreSupplied) {
    ValidationMarker sw;
    EXPECT_EQ(sw.size(), QSize(50, 60));
    EXPECT_EQ(sw.suppliedPictures(), 0u);
    EXPECT_EQ(sw.offPicture().size(), QSize(32, 48));
    EXPECT_EQ(sw.onPicture().size(), QSize(32, 48));
    // The two must differ, or a marker without supplied pictures could not show its state.
    EXPECT_NE(sw.offPicture().toImage(), sw.onPicture().toImage());

    // Drawn centred, with its ground transparent.
    sw.setColor(kWhite);
    const QImage off = render(sw);
    const QImage builtIn = sw.offPicture().toImage();
    // The 32 x 48 picture sits at (50 - 32) / 2 = 9 and (60 - 48) / 2 = 6, so its bottom-left
    // pixel is painted at (9, 53).
    EXPECT_EQ(off.pixelColor(9, 6 + 47), kWhite);
    EXPECT_EQ(off.pixelColor(9 + 16, 6 + 24), builtIn.pixelColor(16, 24));

    const QPixmap on = marked({28, 28}, Qt::green);
    const QPixmap offPic = marked({28, 28}, Qt::red);
    sw.setOnPicture(on);
    EXPECT_EQ(sw.suppliedPictures(), quint32(ValidationMarker::OnSupplied));
    sw.setOffPicture(offPic);
    // The value is a set of flags, one for each picture: the off picture adds its bit to the one
    // already set, and together they make 3.
    EXPECT_EQ(sw.suppliedPictures(), 3u);
    EXPECT_EQ(sw.onPicture().toImage(), on.toImage());
    EXPECT_EQ(sw.offPicture().toImage(), offPic.toImage());

    // A null picture brings the built-in one back.
    sw.setOnPicture(QPixmap());
    // Only the flag of the picture taken back is cleared; the supplied off picture stays.
    EXPECT_EQ(sw.suppliedPictures(), quint32(ValidationMarker::OffSupplied));
    EXPECT_EQ(sw.onPicture().size(), QSize(32, 48));
}

TEST(ValidationMarker, EventsOncePerRealChange) {
    ValidationMarker sw;
    QSignalSpy on(&sw, &ValidationMarker::switchedOn);
    QSignalSpy off(&sw, &ValidationMarker::switchedOff);
    // A new marker is off, so this changes nothing and must stay silent.
    sw.setOn(false);
    EXPECT_EQ(on.count() + off.count(), 0);
    sw.setOn(true);
    sw.setOn(true);
    EXPECT_EQ(on.count(), 1);
    EXPECT_EQ(off.count(), 0);
    // toggle has to go through the same change as setOn, so it emits switchedOff once.
    sw.toggle();
    EXPECT_FALSE(sw.isOn());
    EXPECT_EQ(off.count(), 1);
    sw.setOn(false);
    EXPECT_EQ(off.count(), 1);
    EXPECT_EQ(on.count(), 1);
}

TEST(ValidationMarker, StateIsAlreadyStoredWhenTheEventArrives) {
    ValidationMarker sw;
    bool seen = false;
    // The lambda runs directly inside setOn, so it reads the state at the moment of the signal. A
    // signal sent before the state is stored would leave seen false.
    QObject::connect(&sw, &ValidationMarker::switchedOn, [&] { seen = sw.isOn(); });
    sw.setOn(true);
    EXPECT_TRUE(seen);
}

// A marker shows what its owner set: no press, click or key changes it, and
// the keys it does not use reach its parent.
TEST(ValidationMarker, ClicksAndKeysLeaveTheStateAlone) {
    KeyRecorder window;
    window.resize(100, 100);
    // Declared after its parent, so it is destroyed first and the parent does not delete an object
    // on the stack.
    ValidationMarker sw(&window);
    sw.setGeometry(10, 10, 28, 28);
    EXPECT_EQ(sw.focusPolicy(), Qt::NoFocus);
    sw.setTabStop(true); // only so the keys below reach it
    window.show();
    window.activateWindow();
    // A widget has the keyboard focus only in the active window, so the focus check below depends
    // on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy on(&sw, &ValidationMarker::switchedOn);
    for (bool state : {false, true}) {
        sw.setOn(state);
        // Drops the signal that setOn(true) has just sent, so that only signals caused by clicks
        // and keys are counted.
        on.clear();
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            QTest::mouseClick(&sw, button, Qt::NoModifier, QPoint(14, 14));
            QTest::mouseDClick(&sw, button, Qt::NoModifier, QPoint(14, 14));
        }
        sw.setFocus();
        ASSERT_TRUE(sw.hasFocus());
        window.keys.clear();
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_A})
            QTest::keyClick(&sw, key);
        EXPECT_EQ(sw.isOn(), state);
        EXPECT_EQ(on.count(), 0);
        // All four keys must arrive at the parent, once each; the list was emptied after the
        // previous state's pass.
        EXPECT_EQ(window.keys.size(), 4);
    }
}

TEST(ValidationMarker, FocusFrameInvertsThePictureBorderOnlyWhenAsked) {
    // The frame needs all three conditions at once, so the last three rows each take one of them
    // away.
    struct Case {
        bool showFocus, tabStop, focused, framed;
    } cases[] = {
        {true, true, true, true},
        {false, true, true, false},
        {true, true, false, false},
        {true, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.showFocus << c.tabStop << c.focused);
        QWidget window;
        window.resize(100, 100);
        // Takes the focus in the case where the marker must not have it.
        QWidget other(&window);
        other.setFocusPolicy(Qt::StrongFocus);
        ValidationMarker sw(&window);
        sw.setGeometry(10, 10, 28, 28);
        sw.setOffPicture(marked({28, 28}));
        sw.setShowFocus(c.showFocus);
        sw.setTabStop(c.tabStop);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        (c.focused ? static_cast<QWidget &>(sw) : other).setFocus();

        const QImage img = render(sw);
        // Inverting blue (0, 0, 255) channel by channel gives (255, 255, 0).
        const QColor inverted(255, 255, 0);
        EXPECT_EQ(img.pixelColor(0, 0), c.framed ? inverted : kBlue);
        // The bottom-left corner is left out, since it is transparent and would not show the
        // picture's blue.
        EXPECT_EQ(img.pixelColor(27, 2), c.framed ? inverted : kBlue);
        EXPECT_EQ(img.pixelColor(1, 0), kBlue); // dotted, not solid
        EXPECT_EQ(img.pixelColor(14, 14), kBlue);
    }
}

TEST(ValidationMarker, DisabledSwitchDropsAPictureChangedAfterConstruction) {
    ValidationMarker sw;
    sw.resize(50, 60);
    sw.setColor(kWhite);
    // Kept from before the marker is disabled, as the reference for the check that follows.
    const QImage builtIn = sw.offPicture().toImage();
    sw.setEnabled(false);
    // Untouched built-in pictures still show while disabled.
    EXPECT_EQ(render(sw).pixelColor(9 + 16, 6 + 24), builtIn.pixelColor(16, 24));

    sw.setOffPicture(marked({28, 28}));
    // An empty rectangle means that not one blue pixel was painted.
    EXPECT_EQ(boundsOf(render(sw), kBlue), QRect());
    sw.setEnabled(true);
    // The picture was stored all the same: enabling brings it back, centred at (50 - 28) / 2 = 11
    // and (60 - 28) / 2 = 16.
    EXPECT_EQ(boundsOf(render(sw), kBlue), QRect(11, 16, 28, 28));
}
