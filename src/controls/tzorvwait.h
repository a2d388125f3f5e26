#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// Segmented busy bar (placeholder until the full control lands).
class TMZorvWait : public QWidget {
    Q_OBJECT
public:
    explicit TMZorvWait(QWidget *parent = nullptr);
    void setColorLow(const QColor &) {}
    void setColorHi(const QColor &) {}
    void setBackColor(const QColor &) {}
    void setMaxValue(int) {}
    void setBarSize(int) {}
    void setBreakPos(int) {}
    void setPosition(int value) { position_ = value; }
    int Position() const { return position_; }
    void setActivo(bool on) {
        activo_ = on;
        setVisible(on);
    }
    bool activo() const { return activo_; }

private:
    int position_ = 0;
    bool activo_ = false;
};
