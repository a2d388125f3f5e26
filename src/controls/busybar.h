#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// Segmented bar like a level meter: the bars up to the position in full
// colour, the rest darkened, a second colour beyond a break point. While
// active, its own timer moves the position back and forth as a busy sign.
class BusyBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor lowColor READ lowColor WRITE setLowColor)
    Q_PROPERTY(QColor highColor READ highColor WRITE setHighColor)
    Q_PROPERTY(BarOrientation orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(QColor backColor READ backColor WRITE setBackColor)
    Q_PROPERTY(int barSize READ barSize WRITE setBarSize)
    Q_PROPERTY(int position READ position WRITE setPosition)
    Q_PROPERTY(int breakPosition READ breakPosition WRITE setBreakPosition)
    Q_PROPERTY(bool animating READ isAnimating WRITE setAnimating)

public:
    enum BarOrientation { HorizontalBars, VerticalBars };
    Q_ENUM(BarOrientation)

    explicit BusyBar(QWidget *parent = nullptr);

    QColor lowColor() const { return lowColor_; }
    void setLowColor(const QColor &value);
    QColor highColor() const { return highColor_; }
    void setHighColor(const QColor &value);
    BarOrientation orientation() const { return orientation_; }
    void setOrientation(BarOrientation value);
    int maximum() const { return maximum_; }
    void setMaximum(int value);
    QColor backColor() const { return backColor_; }
    void setBackColor(const QColor &value);
    int barSize() const { return barSize_; }
    void setBarSize(int value);
    int position() const { return position_; }
    void setPosition(int value);
    int breakPosition() const { return breakPosition_; }
    void setBreakPosition(int value);
    bool isAnimating() const { return timer_.isActive(); }
    void setAnimating(bool value);

    // Number of bars that fit, as of the last paint or bar-size change.
    int barCount() const { return barCount_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // One animation step of 10 position units, turning at 0 and maximum.
    void advance();

private:
    void recountBars();
    static QColor dimmed(const QColor &c);
    bool inHighRange(int i, int b) const;
    bool withinPosition(int i) const;

    QColor lowColor_{220, 166, 3};
    QColor highColor_{220, 166, 3};
    BarOrientation orientation_ = HorizontalBars;
    int maximum_ = 100;
    QColor backColor_{0, 0, 0};
    quint16 barSize_ = 10;
    int position_ = 0;
    quint8 breakPosition_ = 99;
    bool increasing_ = true;
    QTimer timer_;
    int barCount_ = 0;
};
