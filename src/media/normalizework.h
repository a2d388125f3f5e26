#pragma once

#include "core/audiooptions.h"
#include "core/jobresult.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <optional>

class AudioDecoder;

// How a normalisation ended. path is the result when it is Done; otherwise
// the name it would have had, which then names no file.
struct NormalizeResult {
    JobResult::Status status = JobResult::Status::Failed;
    QString cause; // why it failed
    QString path;
    double peak = 0; // the sample peak found, 1.0 full scale; more when the source clipped (Done)
    std::optional<double> loudnessBefore = {}; // integrated loudness in LUFS, when not silent
    std::optional<double> loudnessAfter = {};
    double gainDb = 0; // applied (peak, loudness) or written as a tag (ReplayGain)
};

// One normalisation as the worker thread sees it: everything it needs, read
// on the GUI thread when the job starts.
struct NormalizeTask {
    // Peak and loudness: the decoded sound ffmpeg wrote (float WAV in the
    // row's channels and rate; a PCM WAV or an MP3 is read too), encoded once
    // into output. ReplayGain: the converted file, measured and tagged in place.
    QString input;
    // The download the input was decoded from: a FLAC result keeps its bit
    // depth (16 bits, else 24). Empty: the input's own depth counts.
    QString source;
    QString output; // the temporary name of the result (a WAV: "aoun.wav" beside it)
    QString lame;   // the lame executable; empty when none was found
    QString ffmpeg; // the encoder of the rows that are neither MP3 nor WAV
    // The audio format list's row: 0-3 and 14 (V0) MP3 through lame, 4 WAV.
    int row = -1;
    QString encodeOptions; // the row's ffmpeg options, for the other rows
    bool applyGain = true; // false: encode the sound as it is (the box was cleared meanwhile)
    AudioOptions options;
};

// What the work tells as it goes, called on the worker thread in this order:
// log lines (the measurement, the encoder's command line), block per block,
// and done when every sample has been handed to the encoder.
struct NormalizeEvents {
    std::function<void(const QString &line)> log;
    std::function<void(int percent)> block;
    std::function<void()> done;
};

// The sample peak of the whole stream (1.0 full scale), read from its
// current position to its end; stops early once cancelled is set.
double GetPeak(AudioDecoder &decoder, const std::atomic_bool &cancelled);

// The gain in dB that brings integrated loudness to target without the true
// peak passing ceiling; 0 for a silent stream.
double LoudnessGainDb(std::optional<double> integrated, std::optional<double> truePeak,
                      double target, double ceiling);

// Runs the task: one pass measures (sample peak, loudness, true peak), a
// second scales every block and hands it to the row's encoder (ReplayGain:
// tags the input instead). On a lossy row whose aim is a true peak (peak
// mode: 0 dBTP; loudness mode: a ceiling the gain reaches) the encoded
// result is decoded and measured, and encoded once more with the gain
// lowered by what the encoder added. cancelled is looked at between blocks and while
// the encoder catches up. The output exists afterwards only when the result
// is Done; the encoder has ended whatever the result. Blocks, and throws
// JobError when no temporary name can be made: run it on a worker thread.
NormalizeResult NormalizeAudio(const NormalizeTask &task, const std::atomic_bool &cancelled,
                               const NormalizeEvents &events);
