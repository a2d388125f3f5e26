/*
 * Builds the emblem as a list of vector layers from back to front: a leaning film strip with its
 * shadow, three picture frames on it, then an upright arrow with its own shadow. The helpers lay
 * out shapes in upright coordinates and the strip's parts share one lean transform, so they stay
 * aligned. The small form drops the holes and the gloss and thickens the arrow's outline.
 */
#include "emblem.h"

#include <QTransform>

namespace {

QPainterPath roundedRect(double x, double y, double w, double h, double r) {
    QPainterPath path;
    path.addRoundedRect(x, y, w, h, r, r);
    return path;
}

// The strip stands upright in its own frame, then leans to the left.
QPainterPath filmStrip(const QTransform &lean, bool small) {
    QPainterPath strip = roundedRect(44, 14, 132, 228, 14);
    if (small)
        return lean.map(strip);
    QPainterPath holes;
    // The last pair starts at 26 + 7 * 27.5 = 218.5 and ends at 233.5, inside the strip's lower
    // edge at 242.
    for (int i = 0; i < 8; ++i) {
        const double y = 26 + i * 27.5;
        holes.addPath(roundedRect(54, y, 16, 15, 4));
        holes.addPath(roundedRect(150, y, 16, 15, 4));
    }
    strip = strip.subtracted(holes);
    return lean.map(strip);
}

QPainterPath frames(const QTransform &lean, int index) {
    // Tops at 26, 98 and 170, 12 apart; x from 80 to 140 lies between the two rows of holes.
    const double y = 26 + index * 72;
    return lean.map(roundedRect(80, y, 60, 60, 5));
}

QPainterPath arrow() {
    QPainterPath path;
    path.moveTo(160, 100);
    path.lineTo(210, 100);
    path.lineTo(210, 160);
    path.lineTo(242, 160);
    path.lineTo(185, 236);
    path.lineTo(128, 160);
    path.lineTo(160, 160);
    path.closeSubpath();
    return path;
}

} // namespace

VectorArt Emblem(bool small) {
    // The last call applies first: the strip's centre (110, 128) moves to the origin, is turned
    // there and moves back, so it stays in place.
    const QTransform lean = QTransform().translate(110, 128).rotate(-9).translate(-110, -128);
    VectorArt art;

    VectorLayer shadow;
    // Shifted after leaning, so the offset is not turned along with the strip.
    shadow.path = QTransform::fromTranslate(4, 5).map(lean.map(roundedRect(44, 14, 132, 228, 14)));
    shadow.stops = {{0, QColor(0, 0, 0, 60)}};
    art.layers << shadow;

    VectorLayer strip;
    strip.path = filmStrip(lean, small);
    strip.from = {60, 14};
    strip.to = {170, 242};
    strip.stops = {{0, QColor(0x55, 0x59, 0x6a)},
                   {0.5, QColor(0x30, 0x33, 0x3e)},
                   {1, QColor(0x1b, 0x1d, 0x24)}};
    art.layers << strip;

    const QList<GradientStop> sky = {{0, QColor(0xa8, 0xdc, 0xff)},
                                     {0.55, QColor(0x4a, 0x9c, 0xe0)},
                                     {1, QColor(0x22, 0x5f, 0xa8)}};
    for (int i = 0; i < 3; ++i) {
        VectorLayer frame;
        frame.path = frames(lean, i);
        // Taken after leaning, so each frame runs through the full gradient from its own top to
        // its bottom.
        const QRectF box = frame.path.boundingRect();
        frame.from = box.topLeft();
        frame.to = box.bottomLeft();
        frame.stops = sky;
        art.layers << frame;
    }

    VectorLayer arrowShadow;
    arrowShadow.path = QTransform::fromTranslate(3, 5).map(arrow());
    arrowShadow.stops = {{0, QColor(0, 0, 0, 70)}};
    arrowShadow.outline = QColor(0, 0, 0, 70);
    // Two units wider than the arrow's outline below, 24 to 22 or 14 to 12.
    arrowShadow.outlineWidth = small ? 24 : 14;
    art.layers << arrowShadow;

    VectorLayer arrowBody;
    arrowBody.path = arrow();
    arrowBody.from = {185, 100};
    arrowBody.to = {185, 236};
    arrowBody.stops = {{0, QColor(0x9b, 0xe8, 0x6a)},
                       {0.5, QColor(0x4c, 0xb8, 0x2e)},
                       {1, QColor(0x23, 0x84, 0x1a)}};
    arrowBody.outline = Qt::white;
    arrowBody.outlineWidth = small ? 22 : 12;
    art.layers << arrowBody;

    if (small)
        return art;
    // A soft highlight on the upper half of the shaft gives the arrow depth.
    VectorLayer gloss;
    gloss.path = roundedRect(166, 104, 18, 52, 6);
    gloss.from = {0, 104};
    gloss.to = {0, 156};
    gloss.stops = {{0, QColor(255, 255, 255, 150)}, {1, QColor(255, 255, 255, 0)}};
    art.layers << gloss;
    return art;
}
