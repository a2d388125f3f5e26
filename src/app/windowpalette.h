#pragma once

#include <QColor>
#include <QPalette>

// The window's face colour: its background and that of the labels on it.
inline const QColor kFace(212, 208, 199);

// One light palette for the window and the boxes it opens, whatever the
// desktop's theme: fields white with black text, buttons light grey, black
// captions on the window's face.
QPalette WindowPalette();
