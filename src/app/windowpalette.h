#pragma once

#include <QColor>
#include <QPalette>

// The window's face colour: its background and that of the labels on it.
inline const QColor kFace(212, 208, 199);
// The colour of an error on the status line: red, dark enough to be read on
// the face (5:1).
inline const QColor kErrorRed(170, 0, 0);

// One light palette for the window and the boxes it opens, whatever the
// desktop's theme: fields white with black text, buttons light grey, black
// captions on the window's face; a disabled control's text grey, yet still
// readable (4.5:1) on its ground.
QPalette WindowPalette();
