#pragma once

#include <QPixmap>
#include <QString>

// The built-in picture images/NAME.png as a pixmap for a screen of
// devicePixelRatio: its size in device pixels, so nothing stretches it when
// it is painted. At 1 it is the drawn picture itself; otherwise the twice-size
// drawing ("@2x") scaled smoothly to the ratio. A picture without an alpha
// channel has pure magenta as its transparent ground.
QPixmap ScreenPicture(const QString &name, qreal devicePixelRatio);
