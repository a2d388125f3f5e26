/*
 * Draws a focus frame as a solid rectangle in the palette's highlight colour and leaves other
 * primitives to the base style.
 */
#include "app/focusringstyle.h"

#include <QPainter>
#include <QStyleOption>

void FocusRingStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                   QPainter *painter, const QWidget *widget) const {
    if (element != PE_FrameFocusRect) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(option->palette.color(QPalette::Highlight), 1));
    painter->setBrush(Qt::NoBrush);
    // A one-pixel outline covers width + 1 by height + 1 pixels, so the rectangle is shrunk by one
    // to stay inside option->rect.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}
