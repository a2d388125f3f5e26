/*
 * Derives a gain from a peak and applies gains in place to float samples.
 */
#include "media/normalizedsp.h"

double FullScaleGain(double peak) {
    // A peak of 0.5 gives about 1.99994.
    return peak > 0 ? (32767.0 / 32768.0) / peak : 1.0;
}

void ApplyGain(float *samples, qsizetype count, double gain) {
    const float factor = float(gain);
    for (qsizetype i = 0; i < count; ++i)
        samples[i] *= factor;
}
