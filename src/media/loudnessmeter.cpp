/*
 * Wraps one libebur128 state: the constructor creates it, add() feeds it and the queries read what
 * has been fed so far. When the state could not be made, add() does nothing and the queries return
 * no value. integratedOf() borrows the states of several meters, which go on owning them.
 */
#include "media/loudnessmeter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

struct LoudnessMeter::State {
    explicit State(ebur128_state *meter) : meter(meter) {}
    ~State() { ebur128_destroy(&meter); }
    State(const State &) = delete;
    State &operator=(const State &) = delete;
    ebur128_state *meter;
};

LoudnessMeter::LoudnessMeter(int channels, int sampleRate, bool truePeak)
    : channels_(channels), truePeak_(truePeak) {
    if (channels < 1 || sampleRate < 1)
        return;
    // ebur128_true_peak needs a state made with its mode, so truePeakDb() tests the same flag.
    const int mode = EBUR128_MODE_I | (truePeak ? EBUR128_MODE_TRUE_PEAK : 0);
    if (ebur128_state *meter =
            ebur128_init(unsigned(channels), static_cast<unsigned long>(sampleRate), mode))
        state_ = std::make_unique<State>(meter);
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add(const float *samples, qsizetype frames) {
    if (state_ && frames > 0)
        ebur128_add_frames_float(state_->meter, samples, size_t(frames));
}

std::optional<double> LoudnessMeter::integrated() const {
    double lufs = 0;
    // libebur128 reports success with minus infinity when no block passes the gate, hence the
    // finite test.
    if (!state_ || ebur128_loudness_global(state_->meter, &lufs) != EBUR128_SUCCESS ||
        !std::isfinite(lufs))
        return std::nullopt;
    return lufs;
}

std::optional<double>
LoudnessMeter::integratedOf(const std::vector<const LoudnessMeter *> &meters) {
    std::vector<ebur128_state *> states;
    // Null pointers and meters without a state are left out.
    for (const LoudnessMeter *meter : meters)
        if (meter && meter->state_)
            states.push_back(meter->state_->meter);
    double lufs = 0;
    if (states.empty() ||
        ebur128_loudness_global_multiple(states.data(), states.size(), &lufs) != EBUR128_SUCCESS ||
        !std::isfinite(lufs))
        return std::nullopt;
    return lufs;
}

std::optional<double> LoudnessMeter::truePeakDb() const {
    if (!state_ || !truePeak_)
        return std::nullopt;
    double highest = 0;
    for (int c = 0; c < channels_; ++c) {
        double peak = 0;
        if (ebur128_true_peak(state_->meter, unsigned(c), &peak) == EBUR128_SUCCESS)
            highest = std::max(highest, peak);
    }
    // log10(0) would be minus infinity. A peak of 0.5 gives about -6.02, 1.0 gives 0.
    if (highest <= 0)
        return std::nullopt;
    return 20.0 * std::log10(highest);
}
