/*
 * Scans a block for its largest magnitude; an empty block gives 0.
 */
#include "media/audiolevel.h"

#include <algorithm>
#include <cmath>

double BlockPeak(const float *samples, qsizetype count) {
    float peak = 0;
    for (qsizetype i = 0; i < count; ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}
