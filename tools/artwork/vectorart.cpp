/*
 * Turns one list of layers into either a raster image or SVG text. Both outputs walk the layers in
 * list order, so later ones cover earlier ones, and both draw a layer's outline before its fill.
 * Colours, gradients and path elements each have a small helper that translates them, and the two
 * walks have to stay in step for the PNG icons and the scalable icon to look alike.
 */
#include "vectorart.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QTextStream>

namespace {

QBrush brushOf(const VectorLayer &layer) {
    if (layer.stops.size() == 1)
        return layer.stops.front().color;
    QLinearGradient gradient(layer.from, layer.to);
    for (const GradientStop &stop : layer.stops)
        gradient.setColorAt(stop.at, stop.color);
    return gradient;
}

// Two fixed decimals, then trailing zeros dropped: 0.50 becomes 0.5 and 256.00 becomes 256. The
// fixed format guarantees a decimal point, so the zeros of a number like 100 survive.
// QString::number ignores the locale, so the separator is the point that SVG requires.
QString num(double v) {
    return QString::number(v, 'f', 2).remove(QRegularExpression("\\.?0+$"));
}

QString colorAttr(const QColor &c) {
    return c.name(QColor::HexRgb);
}

// Carries the alpha that colorAttr leaves out. An opaque colour yields nothing, as that is SVG's
// default; alpha 128 yields an opacity of 0.5.
QString opacityAttr(const char *name, const QColor &c) {
    if (c.alpha() == 255)
        return {};
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), num(c.alphaF()));
}

QString pathData(const QPainterPath &path) {
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            d += QStringLiteral("M%1 %2").arg(num(e.x), num(e.y));
            break;
        case QPainterPath::LineToElement:
            d += QStringLiteral("L%1 %2").arg(num(e.x), num(e.y));
            break;
        case QPainterPath::CurveToElement: {
            // Qt stores a cubic curve as three consecutive elements: the first control point, then
            // the second control point and the end point as data elements. All three are consumed
            // here, hence the extra step of 2.
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            d += QStringLiteral("C%1 %2 %3 %4 %5 %6")
                     .arg(num(e.x), num(e.y), num(c2.x), num(c2.y), num(end.x), num(end.y));
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return d;
}

} // namespace

QImage VectorArt::render(int pixels) const {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // `size` is a double, so this is no integer division: 16 pixels for a 256-unit drawing scale
    // by 0.0625.
    p.scale(pixels / size, pixels / size);
    for (const VectorLayer &layer : layers) {
        // Stroked before the fill, which then covers the inner half of the line: a width of 8
        // shows 4 units outside an opaque shape.
        if (layer.outlineWidth > 0)
            p.strokePath(layer.path, QPen(layer.outline, layer.outlineWidth, Qt::SolidLine,
                                          Qt::RoundCap, Qt::RoundJoin));
        p.fillPath(layer.path, brushOf(layer));
    }
    return image;
}

QString VectorArt::toSvg() const {
    QString svg;
    QTextStream out(&svg);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << num(size) << "\" height=\""
        << num(size) << "\" viewBox=\"0 0 " << num(size) << ' ' << num(size) << "\">\n";
    out << "  <defs>\n";
    for (int i = 0; i < layers.size(); ++i) {
        const VectorLayer &layer = layers[i];
        // Plain colours are written in the path itself. Gradient ids use the layer's index, so
        // numbers may be skipped, but the second loop finds the same id without a lookup.
        if (layer.stops.size() < 2)
            continue;
        out << "    <linearGradient id=\"g" << i << "\" gradientUnits=\"userSpaceOnUse\" x1=\""
            << num(layer.from.x()) << "\" y1=\"" << num(layer.from.y()) << "\" x2=\""
            << num(layer.to.x()) << "\" y2=\"" << num(layer.to.y()) << "\">\n";
        for (const GradientStop &stop : layer.stops)
            out << "      <stop offset=\"" << num(stop.at) << "\" stop-color=\""
                << colorAttr(stop.color) << '"' << opacityAttr("stop-opacity", stop.color)
                << "/>\n";
        out << "    </linearGradient>\n";
    }
    out << "  </defs>\n";
    for (int i = 0; i < layers.size(); ++i) {
        const VectorLayer &layer = layers[i];
        const QString d = pathData(layer.path);
        // Written for each path because SVG defaults to nonzero while QPainterPath defaults to
        // odd-even; relying on the default could fill in holes.
        const QString rule =
            layer.path.fillRule() == Qt::OddEvenFill ? QStringLiteral("evenodd") : "nonzero";
        // A separate path below the fill, because SVG paints a shape's own stroke over its fill,
        // the reverse of what render() does.
        if (layer.outlineWidth > 0)
            out << "  <path d=\"" << d << "\" fill=\"none\" stroke=\"" << colorAttr(layer.outline)
                << '"' << opacityAttr("stroke-opacity", layer.outline) << " stroke-width=\""
                << num(layer.outlineWidth) << "\" stroke-linejoin=\"round\"/>\n";
        out << "  <path d=\"" << d << "\" fill-rule=\"" << rule << "\" fill=\"";
        if (layer.stops.size() == 1)
            out << colorAttr(layer.stops.front().color) << '"'
                << opacityAttr("fill-opacity", layer.stops.front().color);
        else
            out << "url(#g" << i << ")\"";
        out << "/>\n";
    }
    out << "</svg>\n";
    return svg;
}
