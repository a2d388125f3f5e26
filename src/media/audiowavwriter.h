#pragma once

#include "media/audioencoder.h"

#include <memory>
#include <vector>

struct sf_private_tag;

// Writes 16-bit PCM WAV (format tag 1, block alignment channels x 2): each
// float sample x becomes x x 32768 rounded to nearest, held within the
// 16-bit range.
class AudioWavWriter : public AudioEncoder {
public:
    AudioWavWriter(const QString &path, int channels, int sampleRate);
    ~AudioWavWriter() override;

    bool write(const float *samples, qsizetype frames) override;
    bool finish() override;
    QString errorString() const override { return error_; }

private:
    struct Closer {
        void operator()(sf_private_tag *file) const;
    };
    std::unique_ptr<sf_private_tag, Closer> file_;
    int channels_ = 0;
    std::vector<qint16> block_; // the frames being written, as 16-bit samples
    QString error_;
};
