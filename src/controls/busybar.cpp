#include "controls/busybar.h"

#include <QAccessible>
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

BusyBar::BusyBar(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    timer_.setInterval(kScrollIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &BusyBar::advance);
    resize(102, 16);
    recountBars();
    // Inactive means hidden.
    hide();
}

void BusyBar::setLowColor(const QColor &value) {
    if (value == lowColor_)
        return;
    lowColor_ = value;
    update();
}

void BusyBar::setHighColor(const QColor &value) {
    highColor_ = value;
    update();
}

void BusyBar::setOrientation(BarOrientation value) {
    if (value == orientation_)
        return;
    orientation_ = value;
    setGeometry(x(), y(), height(), width());
    update();
}

void BusyBar::setMaximum(int value) {
    // A maximum of 0 would make the lit share a division by zero.
    if (value == maximum_ || value == 0)
        return;
    maximum_ = value;
    update();
}

void BusyBar::setBackColor(const QColor &value) {
    backColor_ = value;
    update();
}

void BusyBar::setBarSize(int value) {
    // A bar size of 0 would make the bar count a division by zero.
    if (value <= 0 || value > 0xFFFF)
        return;
    const bool accepted = orientation_ == VerticalBars ? value != barSize_ && value < height() - 4
                                                       : value < width() - 4;
    if (!accepted)
        return;
    barSize_ = quint16(value);
    recountBars();
    update();
}

void BusyBar::setPosition(int value) {
    if (value > maximum_)
        return;
    position_ = value;
    update();
}

void BusyBar::setBreakPosition(int value) {
    if (value < 0 || value > 99)
        return;
    breakPosition_ = quint8(value);
    update();
}

void BusyBar::setAnimating(bool value) {
    const bool changed = value != isAnimating();
    if (value)
        timer_.start();
    else
        timer_.stop();
    setVisible(value);
    if (changed) {
        // Screen readers hear that the work started or ended.
        QAccessible::State busy;
        busy.busy = true;
        QAccessibleStateChangeEvent event(this, busy);
        QAccessible::updateAccessibility(&event);
    }
}

void BusyBar::advance() {
    int n = position_;
    if (increasing_) {
        n += 10;
        if (maximum_ < n) {
            increasing_ = false;
            n = maximum_ - 10;
        }
    } else {
        n -= 10;
        if (n < 0) {
            increasing_ = true;
            n = 10;
        }
    }
    setPosition(n);
}

void BusyBar::recountBars() {
    barCount_ = ((orientation_ == VerticalBars ? height() : width()) - 2) / barSize_;
}

QColor BusyBar::dimmed(const QColor &c) {
    return QColor(c.red() / 3, c.green() / 3, c.blue() / 3);
}

bool BusyBar::inHighRange(int i, int b) const {
    return i < roundHalfEven(static_cast<long double>(barCount_) / 100 * b);
}

bool BusyBar::withinPosition(int i) const {
    // A position outside 0..maximum (negative, or above a lowered maximum)
    // draws as an empty or a full bar.
    const int percent = roundHalfEven(
        std::clamp(static_cast<long double>(position_) / maximum_ * 100, 0.0L, 100.0L));
    const int lit = roundHalfEven(static_cast<long double>(barCount_) / 100 * percent);
    return i > barCount_ - lit;
}

void BusyBar::paintEvent(QPaintEvent *) {
    QPixmap picture(size());
    picture.fill(backColor_);
    recountBars();
    {
        QPainter p(&picture);
        for (int i = 1; i <= barCount_; ++i) {
            const bool horizontal = orientation_ == HorizontalBars;
            const bool hi = horizontal ? inHighRange(barCount_ - i, breakPosition_)
                                       : inHighRange(i, breakPosition_);
            const bool lit = horizontal ? withinPosition(barCount_ - i + 1) : withinPosition(i);
            const QColor base = hi ? highColor_ : lowColor_;
            const int from = (i - 1) * barSize_ + 2;
            const int to = i * barSize_;
            const QRect bar = horizontal ? QRect(QPoint(from, 2), QPoint(to - 1, height() - 3))
                                         : QRect(QPoint(2, from), QPoint(width() - 3, to - 1));
            p.fillRect(bar, lit ? base : dimmed(base));
        }
    }
    QPainter(this).drawPixmap(0, 0, picture);
}
