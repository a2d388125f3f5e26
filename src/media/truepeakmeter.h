#pragma once

#include <QtGlobal>

#include <optional>
#include <vector>

// The true peak of a stream of interleaved float samples (1.0 full scale),
// ITU-R BS.1770's way: 4x oversampled below 96 kHz, 2x below 192 kHz, the
// samples themselves above. The interpolation filter is libebur128's (49-tap
// Hann-windowed sinc), so the two read alike, but it runs in float over a
// block at a time, a few times faster than libebur128's meter.
class TruePeakMeter {
public:
    TruePeakMeter(int channels, int sampleRate);

    void add(const float *samples, qsizetype frames);

    // The highest of any channel, 1.0 full scale.
    double peak() const { return peak_; }
    // The same in dBTP; nothing for a stream that is silent so far.
    std::optional<double> peakDb() const;

private:
    void addChannel(int channel, const float *samples, qsizetype frames);

    int channels_ = 0;
    int span_ = 0; // samples one output of a phase weighs
    // The phases between two samples (the one on the sample is the sample),
    // span_ taps each, the oldest sample's first.
    std::vector<std::vector<float>> phases_;
    // Per channel, the last span_ samples before the block, oldest first.
    std::vector<std::vector<float>> history_;
    std::vector<float> line_; // one channel's history and block, in a row
    double peak_ = 0;
};
