#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// Segmented bar like a level meter: the bars up to the position in full
// colour, the rest darkened, a second colour beyond a break point. While
// active, its own timer moves the position back and forth as a busy sign.
class TMZorvWait : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor ColorLow READ ColorLow WRITE setColorLow)
    Q_PROPERTY(QColor ColorHi READ ColorHi WRITE setColorHi)
    Q_PROPERTY(TTrackOrientation Orientation READ Orientation WRITE setOrientation)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(QColor BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(int BarSize READ BarSize WRITE setBarSize)
    Q_PROPERTY(int Position READ Position WRITE setPosition)
    Q_PROPERTY(int BreakPos READ BreakPos WRITE setBreakPos)
    Q_PROPERTY(bool activo READ activo WRITE setActivo)

public:
    enum TTrackOrientation { trHorizontal, trVertical };
    Q_ENUM(TTrackOrientation)

    explicit TMZorvWait(QWidget *parent = nullptr);

    QColor ColorLow() const { return FColorLow; }
    void setColorLow(const QColor &value);
    QColor ColorHi() const { return FColorHi; }
    void setColorHi(const QColor &value);
    TTrackOrientation Orientation() const { return FOrientation; }
    void setOrientation(TTrackOrientation value);
    int MaxValue() const { return FMaxValue; }
    void setMaxValue(int value);
    QColor BackColor() const { return FBackColor; }
    void setBackColor(const QColor &value);
    int BarSize() const { return FBarSize; }
    void setBarSize(int value);
    int Position() const { return FPosition; }
    void setPosition(int value);
    int BreakPos() const { return FBreakPos; }
    void setBreakPos(int value);
    bool activo() const { return FTimer.isActive(); }
    void setActivo(bool value);

    // Number of bars that fit, as of the last paint or bar-size change.
    int barCount() const { return BarCount; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // One animation step of 10 position units, turning at 0 and MaxValue.
    void Scroll();

private:
    void RecalcBarCount();
    static QColor BlendColor(const QColor &c);
    bool InHi(int i, int b) const;
    bool InPos(int i) const;

    QColor FColorLow{220, 166, 3};
    QColor FColorHi{220, 166, 3};
    TTrackOrientation FOrientation = trHorizontal;
    int FMaxValue = 100;
    QColor FBackColor{0, 0, 0};
    quint16 FBarSize = 10;
    int FPosition = 0;
    quint8 FBreakPos = 99;
    bool FIncrease = true;
    QTimer FTimer;
    int BarCount = 0;
};
