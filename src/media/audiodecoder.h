#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <memory>

struct sf_private_tag;

// A decoding stream over an MP3, WAV (16-bit, 24-bit or float), FLAC or Ogg
// file: interleaved 32-bit float samples, 1.0 full scale and nothing clipped
// (a decoded MP3 may go beyond it), read front to back in blocks. The file
// stays on disk; only the block asked for is in memory.
class AudioDecoder {
public:
    // Opens path; on failure isOpen() is false and errorString() says why.
    explicit AudioDecoder(const QString &path);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder &) = delete;
    AudioDecoder &operator=(const AudioDecoder &) = delete;

    bool isOpen() const { return file_ != nullptr; }
    // Set when opening or decoding failed.
    bool hasError() const { return !error_.isEmpty(); }
    QString errorString() const { return error_; }

    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }

    // Length and position of the decoded data in frames. The length of an MP3
    // can be an estimate; the position is what was read.
    qint64 lengthFrames() const { return lengthFrames_; }
    qint64 positionFrames() const { return positionFrames_; }

    // True while decoded data may remain.
    bool isActive() const { return isOpen() && !ended_; }

    // Decodes up to maxFrames frames into buffer and returns the frames
    // delivered. A short block ends the stream; a decoding error also sets
    // errorString().
    qsizetype read(float *buffer, qsizetype maxFrames);

private:
    struct Closer {
        void operator()(sf_private_tag *file) const;
        void operator()(std::FILE *stream) const;
    };
    // The decoder reads through a large stdio buffer: libsndfile's MP3 path
    // asks for a few hundred bytes at a time, one system call each otherwise.
    // Declared first, so it is closed after the decoder that reads from it.
    std::unique_ptr<std::FILE, Closer> stream_;
    std::unique_ptr<sf_private_tag, Closer> file_;
    QString path_;
    QString error_;
    int channels_ = 0;
    int sampleRate_ = 0;
    qint64 lengthFrames_ = 0;
    qint64 positionFrames_ = 0;
    bool ended_ = false;
};
