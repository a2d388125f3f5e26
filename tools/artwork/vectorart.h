#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>

// A flat list of filled shapes that can be painted at any size and written as
// SVG, so the scalable icon and the PNG icons come from one drawing.
struct GradientStop {
    double at;
    QColor color;
};

struct VectorLayer {
    QPainterPath path;
    // A vertical or slanted linear gradient from `from` to `to`; one stop is a
    // plain colour.
    QPointF from;
    QPointF to;
    QList<GradientStop> stops;
    // An outline drawn beneath the fill (half of it shows outside the shape).
    QColor outline = Qt::transparent;
    double outlineWidth = 0;
};

struct VectorArt {
    double size = 256; // the drawing's square coordinate space
    QList<VectorLayer> layers;

    QImage render(int pixels) const;
    QString toSvg() const;
};
