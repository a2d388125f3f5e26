#pragma once

#include <QByteArray>
#include <QProcess>

#include <QString>
#include <QtGlobal>
#include <memory>

// A decoding stream over any sound ffmpeg reads (AAC and ALAC, which
// libsndfile does not): an ffmpeg child decodes to 32-bit float WAV on its
// standard output (nothing clipped), read front to back in blocks, at the
// file's own rate and channels.
// Blocking: for a worker thread that outlives it. The length is unknown (0).
class PipedDecoder {
public:
    PipedDecoder(const QString &ffmpeg, const QString &path);
    // Ends the child when it has not ended yet.
    ~PipedDecoder();
    PipedDecoder(const PipedDecoder &) = delete;
    PipedDecoder &operator=(const PipedDecoder &) = delete;

    bool isOpen() const { return channels_ > 0; }
    bool hasError() const { return !error_.isEmpty(); }
    QString errorString() const { return error_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    qint64 lengthFrames() const { return 0; }
    qint64 positionFrames() const { return positionFrames_; }
    bool isActive() const { return isOpen() && !ended_; }

    // Up to maxFrames frames; fewer only at the end of the stream (or on an
    // error, which sets errorString()).
    qsizetype read(float *buffer, qsizetype maxFrames);

private:
    // Reads exactly size bytes unless the stream ends first.
    QByteArray take(qint64 size);
    bool readHeader();
    void fail(const QString &why);

    std::unique_ptr<QProcess> process_ = std::make_unique<QProcess>();
    QString path_;
    QString error_;
    int channels_ = 0;
    int sampleRate_ = 0;
    qint64 positionFrames_ = 0;
    bool ended_ = false;
};
