#include "media/truepeakmeter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kFilterTaps = 49;

// Output samples worked out together: a fixed count the compiler turns into
// vector instructions.
constexpr int kLanes = 8;

} // namespace

TruePeakMeter::TruePeakMeter(int channels, int sampleRate) : channels_(std::max(channels, 0)) {
    const int factor = sampleRate < 96000 ? 4 : sampleRate < 192000 ? 2 : 1;
    // Tap j of the filter belongs to phase j % factor and weighs the sample
    // j / factor before the newest; phase 0 is the sample itself (every other
    // tap of it falls on a zero of the sinc), and the window is 0 at both ends.
    span_ = factor > 1 ? (kFilterTaps - 2) / factor + 1 : 0;
    for (int phase = 1; phase < factor; ++phase) {
        std::vector<float> taps(std::size_t(span_), 0.0f);
        for (int j = phase; j < kFilterTaps - 1; j += factor) {
            const double x = (j - (kFilterTaps - 1) / 2.0) * std::numbers::pi / factor;
            const double hann = 0.5 * (1 - std::cos(2 * std::numbers::pi * j / (kFilterTaps - 1)));
            taps[std::size_t(span_ - 1 - j / factor)] = float(std::sin(x) / x * hann);
        }
        phases_.push_back(std::move(taps));
    }
    history_.assign(std::size_t(channels_), std::vector<float>(std::size_t(span_), 0.0f));
}

void TruePeakMeter::add(const float *samples, qsizetype frames) {
    if (frames <= 0 || channels_ == 0)
        return;
    for (int c = 0; c < channels_; ++c)
        addChannel(c, samples, frames);
}

void TruePeakMeter::addChannel(int channel, const float *samples, qsizetype frames) {
    std::vector<float> &history = history_[std::size_t(channel)];
    line_.resize(std::size_t(span_ + frames));
    std::copy(history.begin(), history.end(), line_.begin());
    float highest = 0;
    for (qsizetype i = 0; i < frames; ++i) {
        const float sample = samples[i * channels_ + channel];
        line_[std::size_t(span_ + i)] = sample;
        highest = std::max(highest, std::fabs(sample));
    }
    // Output n of a phase weighs the line's samples n + 1 to span_ + n.
    const float *line = line_.data() + 1;
    for (const std::vector<float> &phase : phases_) {
        const float *taps = phase.data();
        qsizetype n = 0;
        for (; n + kLanes <= frames; n += kLanes) {
            float sum[kLanes] = {};
            for (int t = 0; t < span_; ++t)
                for (int l = 0; l < kLanes; ++l)
                    sum[l] += taps[t] * line[n + t + l];
            for (int l = 0; l < kLanes; ++l)
                highest = std::max(highest, std::fabs(sum[l]));
        }
        for (; n < frames; ++n) {
            float sum = 0;
            for (int t = 0; t < span_; ++t)
                sum += taps[t] * line[n + t];
            highest = std::max(highest, std::fabs(sum));
        }
    }
    std::copy(line_.end() - span_, line_.end(), history.begin());
    peak_ = std::max(peak_, double(highest));
}

std::optional<double> TruePeakMeter::peakDb() const {
    if (peak_ <= 0)
        return std::nullopt;
    return 20.0 * std::log10(peak_);
}
