#pragma once

#include <QtGlobal>

// The sample peak of a stretch of float samples: the largest magnitude, 1.0
// being full scale (a decoded lossy stream may go beyond). Every channel
// counts alike.
double BlockPeak(const float *samples, qsizetype count);
