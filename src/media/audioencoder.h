#pragma once

#include <QString>
#include <QtGlobal>

// Where the scaled samples go: a sink for interleaved 16-bit samples that
// produces one file. finish() completes the file; destroying an unfinished
// encoder abandons it (the caller removes the partial file).
class AudioEncoder {
public:
    virtual ~AudioEncoder() = default;

    // Takes the next block; false once the encoder has failed.
    virtual bool write(const qint16 *samples, qsizetype bytes) = 0;
    // Completes and closes the output; false when it could not be completed.
    virtual bool finish() = 0;
    // Why the encoder failed; empty while it works.
    virtual QString errorString() const = 0;
    bool failed() const { return !errorString().isEmpty(); }
};
