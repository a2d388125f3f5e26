/*
 * Loads a built-in picture, makes its ground transparent and fits it to the screen's pixel ratio;
 * the plain drawing sets the size even when the "@2x" one supplies the pixels.
 */
#include "app/screenpicture.h"

#include <QImage>
#include <QtMath>

namespace {

QImage withTransparentGround(QImage image) {
    // A null image passes through and stays null, which the caller tests for.
    if (image.hasAlphaChannel())
        return image;
    // Made transparent before any scaling, so no magenta blends into the edge.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb ground = qRgb(255, 0, 255);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xffffff) == (ground & 0xffffff))
                line[x] = 0;
    }
    return image;
}

} // namespace

QPixmap ScreenPicture(const QString &name, qreal devicePixelRatio) {
    const QString base = QStringLiteral(":/images/") + name;
    const QImage plain = withTransparentGround(QImage(base + QStringLiteral(".png")));
    // Without the plain drawing the result is a null pixmap, even if an "@2x" one exists.
    if (qFuzzyCompare(devicePixelRatio, 1.0) || devicePixelRatio <= 0 || plain.isNull())
        return QPixmap::fromImage(plain);
    const QImage dense = withTransparentGround(QImage(base + QStringLiteral("@2x.png")));
    const QImage &source = dense.isNull() ? plain : dense;
    // Rounded up to whole device pixels: 17 at ratio 1.25 is 21.25, so 22.
    const QSize size(qCeil(plain.width() * devicePixelRatio),
                     qCeil(plain.height() * devicePixelRatio));
    // Premultiplied, so the colour of transparent pixels does not bleed into the smoothed edge.
    QImage scaled = source.size() == size
                        ? source
                        : source.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(devicePixelRatio);
    return QPixmap::fromImage(scaled);
}
