#pragma once

#include <QProxyStyle>

// A style (the window's: Fusion) with a focus ring that shows: where the style would
// draw a faint dotted or translucent frame (check boxes), a solid frame in
// the highlight colour, at better than 3:1 against the unfocused look.
class FocusRingStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};
