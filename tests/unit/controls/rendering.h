#pragma once

#include <QImage>
#include <QWidget>

// The widget painted onto an opaque magenta ground, so anything it leaves
// unpainted shows.
inline QImage render(QWidget &w) {
    QImage img(w.size(), QImage::Format_RGB32);
    img.fill(Qt::magenta);
    w.render(&img);
    return img;
}
