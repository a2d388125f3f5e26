#pragma once

#include <QPixmap>
#include <QWidget>

// Two-picture switch (placeholder until the full control lands).
class TJvSwitch : public QWidget {
    Q_OBJECT
public:
    explicit TJvSwitch(QWidget *parent = nullptr);
    bool StateOn() const { return FStateOn; }
    void setStateOn(bool value);
    void setGlyphOn(const QPixmap &picture);
    void setGlyphOff(const QPixmap &picture);
    void setCaption(const QString &text) { caption_ = text; }
    void setShowFocus(bool) {}
    void setColor(const QColor &color) { color_ = color; }

signals:
    void OnOn();
    void OnOff();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool FStateOn = false;
    QPixmap glyphs_[2];
    QString caption_;
    QColor color_;
};
