#pragma once

#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

// EBU R128 / ITU-R BS.1770 measurement of a stream of interleaved 32-bit
// float samples (libebur128; 1.0 is full scale, louder samples count as they
// are): integrated loudness and, when asked for, true peak.
class LoudnessMeter {
public:
    LoudnessMeter(int channels, int sampleRate, bool truePeak);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter &) = delete;
    LoudnessMeter &operator=(const LoudnessMeter &) = delete;

    bool isValid() const { return state_ != nullptr; }
    void add(const float *samples, qsizetype frames);

    // LUFS; nothing for a stream that is silent (below the absolute gate) or too short.
    std::optional<double> integrated() const;
    // The highest true peak of any channel in dBTP; nothing without true peak
    // or for a silent stream.
    std::optional<double> truePeakDb() const;

    // The integrated loudness of several streams as one: their gated blocks
    // together (an album's loudness); nothing when all of them are silent.
    static std::optional<double> integratedOf(const std::vector<const LoudnessMeter *> &meters);

private:
    struct State; // libebur128's state, whose type is an unnamed struct
    std::unique_ptr<State> state_;
    int channels_ = 0;
    bool truePeak_ = false;
};

// ReplayGain 2.0: the gain that brings integrated loudness to -18 LUFS.
inline constexpr double kReplayGainReference = -18.0;
inline double ReplayGainDb(double integratedLufs) {
    return kReplayGainReference - integratedLufs;
}
