#pragma once

#include <QtGlobal>

// The gain of peak mode where the result is what is written (WAV, FLAC): the
// sample peak (1.0 full scale) becomes 32767/32768, so a 16-bit sample at the
// peak, positive or negative, comes out as +-32767. 1 for silence.
double FullScaleGain(double peak);

// Scales every sample of the block (interleaved, all channels alike) by gain,
// in float: nothing is clipped here, the encoder holds the result in range.
void ApplyGain(float *samples, qsizetype count, double gain);
