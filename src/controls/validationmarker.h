#pragma once

#include <QPixmap>
#include <QWidget>

#include <optional>

// A control showing one of two pictures (off / on) by a Boolean state, with an
// optional caption placed around the picture. It only shows the state its owner
// sets: clicks and keys leave it alone, and it is no tab stop unless asked.
// Every real change raises switchedOn or switchedOff.
class ValidationMarker : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool on READ isOn WRITE setOn)
    Q_PROPERTY(QPixmap offPicture READ offPicture WRITE setOffPicture)
    Q_PROPERTY(QPixmap onPicture READ onPicture WRITE setOnPicture)
    Q_PROPERTY(CaptionPlace captionPlace READ captionPlace WRITE setCaptionPlace)
    Q_PROPERTY(Border border READ border WRITE setBorder)
    Q_PROPERTY(bool showsFocus READ showsFocus WRITE setShowFocus)
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(bool tabStop READ tabStop WRITE setTabStop)

public:
    enum CaptionPlace { NoCaption, CaptionLeft, CaptionRight, CaptionAbove, CaptionBelow };
    Q_ENUM(CaptionPlace)
    enum Border { NoBorder, SingleBorder };
    Q_ENUM(Border)

    // Which pictures were supplied rather than built in.
    enum SuppliedPicture : quint32 { OffSupplied = 1, OnSupplied = 2 };

    explicit ValidationMarker(QWidget *parent = nullptr);

    bool isOn() const { return on_; }
    void setOn(bool value);
    void toggle() { setOn(!on_); }

    QPixmap offPicture() const { return pictures_[0]; }
    QPixmap onPicture() const { return pictures_[1]; }
    // A null picture restores the built-in one.
    void setOffPicture(const QPixmap &picture) { setPicture(false, picture); }
    void setOnPicture(const QPixmap &picture) { setPicture(true, picture); }
    quint32 suppliedPictures() const { return suppliedPictures_; }

    CaptionPlace captionPlace() const { return captionPlace_; }
    void setCaptionPlace(CaptionPlace value);
    Border border() const { return border_; }
    void setBorder(Border value);
    bool showsFocus() const { return showFocus_; }
    void setShowFocus(bool value);

    QString caption() const { return caption_; }
    void setCaption(const QString &text);
    QColor color() const;
    void setColor(const QColor &color);
    bool tabStop() const { return focusPolicy() & Qt::TabFocus; }
    void setTabStop(bool value) { setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus); }

signals:
    void switchedOn();
    void switchedOff();

protected:
    virtual void doOn() { emit switchedOn(); }
    virtual void doOff() { emit switchedOff(); }

    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setPicture(bool state, const QPixmap &picture);
    void pictureChanged(bool state);
    QRect drawPicture(QPainter &painter, const QPixmap &picture, QRect r);

    QPixmap pictures_[2];
    // Absent until that state's picture changes after construction.
    std::optional<QPixmap> disabledPictures_[2];
    bool on_ = false;
    CaptionPlace captionPlace_ = NoCaption;
    Border border_ = NoBorder;
    bool showFocus_ = true;
    quint32 suppliedPictures_ = 0;
    QString caption_;
};
