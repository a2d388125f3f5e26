#pragma once

#include <QImage>

// The window's pictures, each at the exact size its control shows.
QImage Logo();      // 100 x 100, transparent ground
QImage Banner();    // 495 x 63, transparent ground, fits the grey window face
QImage Donate();    // 92 x 26, on pure magenta, which the window makes transparent
QImage MarkerOn();  // 28 x 28, green disc with a check, transparent ground
QImage MarkerOff(); // 28 x 28, red disc with a cross, transparent ground
