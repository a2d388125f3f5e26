/*
 * Paints a row or column of bars whose lit share follows the position, and moves that position by
 * timer while active. Accepted values are stored and a repaint requested; Scroll takes the same
 * way through setPosition. paintEvent recounts the bars for the current size, then asks InHi for a
 * bar's colour and InPos for its brightness.
 */
#include "controls/tzorvwait.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// One animation step every 100 ms while active.
constexpr int kScrollIntervalMs = 100;

// Nearest integer in extended precision, an exact half to the even
// neighbour: the bar counts at the boundaries depend on it.
int roundHalfEven(long double value) {
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

TMZorvWait::TMZorvWait(QWidget *parent) : QWidget(parent) {
    // paintEvent fills the whole area, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FTimer.setInterval(kScrollIntervalMs);
    connect(&FTimer, &QTimer::timeout, this, &TMZorvWait::Scroll);
    resize(102, 16);
    RecalcBarCount();
    // Inactive means hidden.
    hide();
}

void TMZorvWait::setColorLow(const QColor &value) {
    if (value == FColorLow)
        return;
    FColorLow = value;
    update();
}

void TMZorvWait::setColorHi(const QColor &value) {
    FColorHi = value;
    update();
}

void TMZorvWait::setOrientation(TTrackOrientation value) {
    if (value == FOrientation)
        return;
    FOrientation = value;
    // Height and width are passed swapped, turning the widget about its fixed top left corner.
    setGeometry(x(), y(), height(), width());
    update();
}

void TMZorvWait::setMaxValue(int value) {
    // A maximum of 0 would make the lit share a division by zero.
    if (value == FMaxValue || value == 0)
        return;
    FMaxValue = value;
    update();
}

void TMZorvWait::setBackColor(const QColor &value) {
    FBackColor = value;
    update();
}

void TMZorvWait::setBarSize(int value) {
    // A bar size of 0 would make the bar count a division by zero.
    if (value <= 0 || value > 0xFFFF)
        return;
    // The limit is measured along the direction in which the bars are stacked.
    const bool accepted = FOrientation == trVertical ? value != FBarSize && value < height() - 4
                                                     : value < width() - 4;
    if (!accepted)
        return;
    FBarSize = quint16(value);
    RecalcBarCount();
    update();
}

void TMZorvWait::setPosition(int value) {
    if (value > FMaxValue)
        return;
    FPosition = value;
    update();
}

void TMZorvWait::setBreakPos(int value) {
    if (value < 0 || value > 99)
        return;
    FBreakPos = quint8(value);
    update();
}

void TMZorvWait::setActivo(bool value) {
    // The running timer is the only record of being active; activo reads it back.
    if (value)
        FTimer.start();
    else
        FTimer.stop();
    setVisible(value);
}

void TMZorvWait::Scroll() {
    int n = FPosition;
    if (FIncrease) {
        n += 10;
        if (FMaxValue < n) {
            FIncrease = false;
            // Turns without repeating the end: with a maximum of 100 the positions run 90, 100,
            // 90, and at the bottom 10, 0, 10.
            n = FMaxValue - 10;
        }
    } else {
        n -= 10;
        if (n < 0) {
            FIncrease = true;
            n = 10;
        }
    }
    setPosition(n);
}

void TMZorvWait::RecalcBarCount() {
    // The default 102 pixels with bars of 10 give (102 - 2) / 10 = 10 bars.
    BarCount = ((FOrientation == trVertical ? height() : width()) - 2) / FBarSize;
}

QColor TMZorvWait::BlendColor(const QColor &c) {
    return QColor(c.red() / 3, c.green() / 3, c.blue() / 3);
}

bool TMZorvWait::InHi(int i, int b) const {
    // Here b is the percentage of bars in the high range. With 10 bars and 30, the limit is 3, so
    // horizontal bars 8 to 10 qualify, as their mirrored index is 2 to 0.
    return i < roundHalfEven(static_cast<long double>(BarCount) / 100 * b);
}

bool TMZorvWait::InPos(int i) const {
    // A position outside 0..MaxValue (negative, or above a lowered maximum)
    // draws as an empty or a full bar.
    const int percent = roundHalfEven(
        std::clamp(static_cast<long double>(FPosition) / FMaxValue * 100, 0.0L, 100.0L));
    // Position 30 of 100 with 10 bars lights 3, which are indexes 8 to 10. Vertical bars thus fill
    // from the bottom; the mirrored index makes horizontal ones fill from the left.
    const int lit = roundHalfEven(static_cast<long double>(BarCount) / 100 * percent);
    return i > BarCount - lit;
}

void TMZorvWait::paintEvent(QPaintEvent *) {
    QPixmap picture(size());
    picture.fill(FBackColor);
    // Resizing and turning do not recount by themselves, so the count must be renewed before the
    // loop.
    RecalcBarCount();
    {
        // The block ends this painter before the picture is drawn to the widget.
        QPainter p(&picture);
        for (int i = 1; i <= BarCount; ++i) {
            const bool horizontal = FOrientation == trHorizontal;
            const bool hi = horizontal ? InHi(BarCount - i, FBreakPos) : InHi(i, FBreakPos);
            const bool lit = horizontal ? InPos(BarCount - i + 1) : InPos(i);
            const QColor base = hi ? FColorHi : FColorLow;
            // Bar 1 covers pixels 2 to 9 and bar 2 pixels 12 to 19 at size 10, leaving a gap of 2.
            const int from = (i - 1) * FBarSize + 2;
            const int to = i * FBarSize;
            const QRect bar = horizontal ? QRect(QPoint(from, 2), QPoint(to - 1, height() - 3))
                                         : QRect(QPoint(2, from), QPoint(width() - 3, to - 1));
            p.fillRect(bar, lit ? base : BlendColor(base));
        }
    }
    QPainter(this).drawPixmap(0, 0, picture);
}
