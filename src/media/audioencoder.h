#pragma once

#include <QString>
#include <QtGlobal>

// Where the scaled samples go: a sink for interleaved 32-bit float samples
// (1.0 full scale) that produces one file. finish() completes the file;
// destroying an unfinished encoder abandons it (the caller removes the
// partial file).
class AudioEncoder {
public:
    virtual ~AudioEncoder() = default;

    // Takes the next frames; false once the encoder has failed.
    virtual bool write(const float *samples, qsizetype frames) = 0;
    // Completes and closes the output; false when it could not be completed.
    virtual bool finish() = 0;
    // Why the encoder failed; empty while it works.
    virtual QString errorString() const = 0;
    bool failed() const { return !errorString().isEmpty(); }
};
