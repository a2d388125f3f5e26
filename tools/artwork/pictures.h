#pragma once

#include <QImage>

// The window's pictures, each at the size its control shows times scale
// (2 for screens of twice the density, from which the window scales down to
// 1.25 or 1.5).
QImage Logo(int scale = 1);      // 100 x 100, transparent ground
QImage Banner(int scale = 1);    // 495 x 63, transparent ground, fits the grey window face
QImage Donate(int scale = 1);    // 92 x 26, on pure magenta, which the window makes transparent
QImage MarkerOn(int scale = 1);  // 28 x 28, green disc with a check, transparent ground
QImage MarkerOff(int scale = 1); // 28 x 28, red disc with a cross, transparent ground
