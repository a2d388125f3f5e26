/*
 * Paints the window's pictures with QPainter, in unscaled units that the painter multiplies by
 * `scale`, so the double-size images gain real detail instead of enlarged pixels. Lettering is
 * turned into paths first, which lets it be measured, shifted, shadowed and filled with gradients
 * like any other shape. The two markers share one disc painter and differ in their colours and
 * sign, while the logo comes straight from the emblem. The donate button alone is flattened onto
 * an opaque ground at the end.
 */
#include "pictures.h"

#include "emblem.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// Has two uses: the lower colour of the banner's lettering, and the ground that the donate
// button's soft edge is blended with.
const QColor kFace(212, 208, 199);
const QColor kBand(65, 67, 79);

// The fill is needed because a new QImage holds uninitialised memory.
QImage blank(int w, int h, int scale) {
    QImage image(w * scale, h * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The y of `baseline` is the line the letters stand on, not their top, so capitals rise above it.
QPainterPath textPath(const QString &text, const QFont &font, const QPointF &baseline) {
    QPainterPath path;
    path.addText(baseline, font, text);
    return path;
}

QFont boldFont(double pixels, int weight = QFont::Bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size is a whole number, so a request for 10.5 becomes 11.
    font.setPixelSize(qRound(pixels));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Shifts a text path so its ink is centred on `centre` horizontally.
QPainterPath centred(QPainterPath path, double centre) {
    // Measures the ink rather than the advance width: ink from 10 to 110 has its centre at 60, so
    // centring on 247.5 shifts it by 187.5. The baseline stays where it was.
    return path.translated(centre - path.boundingRect().center().x(), 0);
}

// Paints in layers from the bottom up: disc, gloss, shadow of the sign, sign. `sign` is an open
// path in the 28-unit square and is stroked, not filled.
QImage marker(const QColor &light, const QColor &dark, const QPainterPath &sign, int scale) {
    QImage image = blank(28, 28, scale);
    QPainter p(&image);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(2, 2, 24, 24);
    p.setPen(QPen(dark.darker(130), 1));
    QRadialGradient fill(QPointF(11, 9), 17);
    fill.setColorAt(0, light);
    fill.setColorAt(1, dark);
    p.setBrush(fill);
    // The one-unit pen lies half outside the shape it follows, so pulling the ellipse in by 0.5
    // keeps the outline's outer edge exactly on the 2 to 26 disc.
    p.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
    // A thin gloss on the top of the disc.
    QLinearGradient gloss(0, 3, 0, 14);
    gloss.setColorAt(0, QColor(255, 255, 255, 140));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    p.drawEllipse(QRectF(6, 3.5, 16, 10));
    // Without this the gloss brush would also fill the sign, since drawPath closes an open path
    // for filling and would turn the check into a triangle.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 70), 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The shadow is a little wider and 0.8 lower than the white stroke, so a dark rim remains
    // visible around it.
    p.drawPath(sign.translated(0, 0.8));
    p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(sign);
    return image;
}

} // namespace

QImage Logo(int scale) {
    return Emblem().render(100 * scale);
}

QImage Banner(int scale) {
    QImage image = blank(495, 63, scale);
    QPainter p(&image);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);

    // A dark plate in the colour of the window's bands, with a bevel light on top.
    const QRectF plate(1.5, 1.5, 492, 60);
    QLinearGradient plateFill(0, 0, 0, 63);
    plateFill.setColorAt(0, kBand.lighter(135));
    plateFill.setColorAt(0.5, kBand);
    plateFill.setColorAt(1, kBand.darker(140));
    p.setPen(QPen(kBand.darker(170), 1));
    p.setBrush(plateFill);
    p.drawRoundedRect(plate, 10, 10);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(plate.adjusted(1, 1, -1, -1), 9, 9);

    // A green accent line under the name, fading out to both ends.
    QLinearGradient accent(40, 0, 455, 0);
    // The ends keep a green with zero alpha, so only the opacity falls away and the line does not
    // turn grey as it fades.
    accent.setColorAt(0, QColor(0x4c, 0xb8, 0x2e, 0));
    accent.setColorAt(0.5, QColor(0x6c, 0xd0, 0x42));
    accent.setColorAt(1, QColor(0x4c, 0xb8, 0x2e, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRect(QRectF(40, 47, 415, 2));

    // 247.5 is half of the banner's 495 units. The x given to textPath does not matter, because
    // centring replaces it.
    const QPainterPath name =
        centred(textPath(QStringLiteral("Tavrix"), boldFont(40), {0, 40}), 247.5);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawPath(name.translated(1.5, 2));
    QLinearGradient nameFill(0, 8, 0, 42);
    nameFill.setColorAt(0, Qt::white);
    nameFill.setColorAt(1, kFace);
    p.setBrush(nameFill);
    p.drawPath(name);

    const QFont small = boldFont(10.5, QFont::DemiBold);
    p.setBrush(QColor(0xc8, 0xee, 0xb0));
    const QPainterPath left = textPath(QStringLiteral("VIDEO DOWNLOADER"), small, {0, 58});
    const QPainterPath right = textPath(QStringLiteral("AUDIO CONVERTER"), small, {0, 58});
    // The left words end at 150 and the right words begin at 345, both 97.5 from the middle, so
    // the dot sits centred between them whatever width the font gives each text.
    p.drawPath(left.translated(150 - left.boundingRect().right(), 0));
    p.drawPath(right.translated(345 - right.boundingRect().left(), 0));
    p.drawEllipse(QPointF(247.5, 54.2), 2.2, 2.2);
    return image;
}

QImage Donate(int scale) {
    // Drawn over transparency first, so that the soft edge can be laid over
    // the window's face colour; only fully clear pixels become magenta.
    QImage button = blank(92, 26, scale);
    {
        // The inner block ends the painter before the button's pixels are read below.
        QPainter p(&button);
        p.scale(scale, scale);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF body(0.5, 0.5, 91, 25);
        QLinearGradient fill(0, 0, 0, 26);
        fill.setColorAt(0, QColor(0xff, 0xe8, 0x8a));
        fill.setColorAt(0.45, QColor(0xff, 0xc9, 0x3a));
        fill.setColorAt(1, QColor(0xf0, 0xa2, 0x10));
        p.setPen(QPen(QColor(0xb8, 0x78, 0x08), 1));
        p.setBrush(fill);
        p.drawRoundedRect(body, 12.5, 12.5);
        p.setPen(QPen(QColor(255, 255, 255, 120), 1));
        p.setBrush(Qt::NoBrush);
        // Taking 13 off the bottom leaves the highlight between 1.5 and 12.5, the upper half of
        // the button.
        p.drawRoundedRect(body.adjusted(1, 1, -1, -13), 8, 8);

        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        font.setBold(true);
        font.setItalic(true);
        const QPainterPath text = centred(textPath(QStringLiteral("Donate"), font, {0, 18}), 46);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 110));
        p.drawPath(text.translated(0, 1));
        p.setBrush(QColor(0x1a, 0x2e, 0x6e));
        p.drawPath(text);
    }
    // This format has no transparency, so each pixel ends up either magenta or a solid blended
    // colour.
    QImage image(button.size(), QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = button.pixelColor(x, y);
            if (c.alpha() == 0)
                continue;
            // pixelColor returns the colour with premultiplication undone, so it is weighted by
            // alpha here. White at half alpha over the face's red of 212 gives about 233.
            const double a = c.alphaF();
            image.setPixelColor(x, y,
                                QColor::fromRgbF(c.redF() * a + kFace.redF() * (1 - a),
                                                 c.greenF() * a + kFace.greenF() * (1 - a),
                                                 c.blueF() * a + kFace.blueF() * (1 - a)));
        }
    return image;
}

QImage MarkerOn(int scale) {
    QPainterPath check;
    check.moveTo(8.5, 14.5);
    check.lineTo(12.3, 18.3);
    check.lineTo(19.5, 9.5);
    return marker(QColor(0x8c, 0xe0, 0x5a), QColor(0x23, 0x8a, 0x1c), check, scale);
}

QImage MarkerOff(int scale) {
    QPainterPath cross;
    // The second moveTo starts a separate stroke; a lineTo there would join the two arms along the
    // side.
    cross.moveTo(10, 10);
    cross.lineTo(18, 18);
    cross.moveTo(18, 10);
    cross.lineTo(10, 18);
    return marker(QColor(0xff, 0x8a, 0x7a), QColor(0xc0, 0x1a, 0x14), cross, scale);
}
