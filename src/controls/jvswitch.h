#pragma once

#include <QPixmap>
#include <QWidget>

#include <optional>

class QKeyEvent;

// A focusable control showing one of two pictures (off / on) by a Boolean
// state, with an optional caption placed around the picture. A left click or
// the toggle key flips the state; every real change raises OnOn or OnOff.
class TJvSwitch : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool StateOn READ StateOn WRITE setStateOn)
    Q_PROPERTY(QPixmap GlyphOff READ GlyphOff WRITE setGlyphOff)
    Q_PROPERTY(QPixmap GlyphOn READ GlyphOn WRITE setGlyphOn)
    Q_PROPERTY(TTextPos TextPosition READ TextPosition WRITE setTextPosition)
    Q_PROPERTY(TBorderStyle BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(bool ShowFocus READ ShowFocus WRITE setShowFocus)
    Q_PROPERTY(int ToggleKey READ ToggleKey WRITE setToggleKey)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(QColor Color READ Color WRITE setColor)
    Q_PROPERTY(bool TabStop READ TabStop WRITE setTabStop)

public:
    enum TTextPos { tpNone, tpLeft, tpRight, tpAbove, tpBelow };
    Q_ENUM(TTextPos)
    enum TBorderStyle { bsNone, bsSingle };
    Q_ENUM(TBorderStyle)

    // Which pictures were supplied rather than built in.
    enum TSwitchBitmap : quint32 { sbOff = 1, sbOn = 2 };

    // Shortcut modifier bits; the key code sits in the low byte.
    static constexpr int scShift = 0x2000;
    static constexpr int scCtrl = 0x4000;
    static constexpr int scAlt = 0x8000;
    static constexpr int scMeta = 0x1000;

    explicit TJvSwitch(QWidget *parent = nullptr);

    bool StateOn() const { return FStateOn; }
    void setStateOn(bool value);
    void ToggleSwitch() { setStateOn(!FStateOn); }

    QPixmap GlyphOff() const { return FBitmaps[0]; }
    QPixmap GlyphOn() const { return FBitmaps[1]; }
    // A null picture restores the built-in one.
    void setGlyphOff(const QPixmap &picture) { SetSwitchGlyph(false, picture); }
    void setGlyphOn(const QPixmap &picture) { SetSwitchGlyph(true, picture); }
    quint32 UserBitmaps() const { return FUserBitmaps; }

    TTextPos TextPosition() const { return FTextPosition; }
    void setTextPosition(TTextPos value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void setBorderStyle(TBorderStyle value);
    bool ShowFocus() const { return FShowFocus; }
    void setShowFocus(bool value);
    int ToggleKey() const { return FToggleKey; }
    void setToggleKey(int value) { FToggleKey = quint16(value); }

    QString Caption() const { return FCaption; }
    void setCaption(const QString &text);
    QColor Color() const;
    void setColor(const QColor &color);
    bool TabStop() const { return focusPolicy() & Qt::TabFocus; }
    void setTabStop(bool value) { setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus); }

    // The shortcut value of a key press: key code in the low byte plus the
    // modifier bits; keys without such a code give 0.
    static int ShortCutOf(const QKeyEvent &event);

signals:
    void OnOn();
    void OnOff();

protected:
    virtual void DoOn() { emit OnOn(); }
    virtual void DoOff() { emit OnOff(); }

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void SetSwitchGlyph(bool state, const QPixmap &picture);
    void GlyphChanged(bool state);
    QRect DrawBitmap(QPainter &painter, const QPixmap &picture, QRect r);

    QPixmap FBitmaps[2];
    // Absent until that state's picture changes after construction.
    std::optional<QPixmap> FDisableBitmaps[2];
    bool FStateOn = false;
    TTextPos FTextPosition = tpNone;
    TBorderStyle FBorderStyle = bsNone;
    quint16 FToggleKey = 32;
    bool FShowFocus = true;
    quint32 FUserBitmaps = 0;
    QString FCaption;
};
