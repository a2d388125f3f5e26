/*
 * Draws one of two pictures by a Boolean state and signals when that state changes.
 */
#include "jvswitch.h"

#include <QPainter>

TJvSwitch::TJvSwitch(QWidget *parent) : QWidget(parent) {}

void TJvSwitch::setStateOn(bool value) {
    if (value == FStateOn)
        return;
    // Stored before the signals, so a connected slot already reads the new state.
    FStateOn = value;
    update();
    if (value)
        emit OnOn();
    else
        emit OnOff();
}

void TJvSwitch::setGlyphOn(const QPixmap &picture) {
    glyphs_[1] = picture;
    update();
}
void TJvSwitch::setGlyphOff(const QPixmap &picture) {
    glyphs_[0] = picture;
    update();
}

void TJvSwitch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.drawPixmap(0, 0, glyphs_[FStateOn ? 1 : 0]);
}
