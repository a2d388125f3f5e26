#pragma once

#include "media/audioencoder.h"

#include <memory>

struct sf_private_tag;

// Writes 16-bit PCM WAV (format tag 1, block alignment channels x 2).
class AudioWavWriter : public AudioEncoder {
public:
    AudioWavWriter(const QString &path, int channels, int sampleRate);
    ~AudioWavWriter() override;

    bool write(const qint16 *samples, qsizetype bytes) override;
    bool finish() override;
    QString errorString() const override { return error_; }

private:
    struct Closer {
        void operator()(sf_private_tag *file) const;
    };
    std::unique_ptr<sf_private_tag, Closer> file_;
    QString error_;
};
