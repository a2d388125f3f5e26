#pragma once

#include <QFont>

class QWidget;

// Tahoma when installed, else a bold sans face of similar width.
QFont UiFont(int pixelSize, bool bold);

// Shrinks the widget's font, one pixel at a time, until text fits its fixed
// width, so no caption is ever clipped by a font wider than Tahoma.
void FitText(QWidget *widget, const QString &text, int horizontalPadding);
