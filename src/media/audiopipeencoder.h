#pragma once

#include "media/audioencoder.h"

#include <QByteArray>
#include <QProcess>

#include <QStringList>
#include <memory>

#include <functional>

// An encoder program fed a 32-bit float WAV header and the samples on its
// standard input: lame (`lame -b <kbit/s> - <output>`) for MP3, ffmpeg for
// the other audio formats. At most a bounded amount of data waits in our write buffer; beyond
// that write() waits until the program has taken some, and finish() until it
// has ended. Those waits block in short slices and run no event loop: the
// encoder lives on the normaliser's worker thread, which has none. The program
// dies with the thread that started it.
class AudioPipeEncoder : public AudioEncoder {
public:
    // Starts program with arguments; when that fails, failed() is true and
    // errorString() says why. name is how messages call the program ("lame").
    AudioPipeEncoder(const QString &program, const QStringList &arguments, const QString &name,
                     int channels, int sampleRate);
    ~AudioPipeEncoder() override;
    AudioPipeEncoder(const AudioPipeEncoder &) = delete;
    AudioPipeEncoder &operator=(const AudioPipeEncoder &) = delete;

    // lame's argument vector for an MP3 of the given bit rate (0: VBR at its
    // best quality, -V 0), at the rate it is given: lame otherwise lowers the
    // rate of a low bit rate (96 kbit/s: 32 kHz).
    static QStringList lameArguments(int kbps, int sampleRate, const QString &outputPath);
    // ffmpeg's: the WAV stream on standard input, encoded with the options of
    // an audio row (split on blanks) and the extra arguments (each one whole).
    static QStringList ffmpegArguments(const QString &rowOptions, const QStringList &extra,
                                       const QString &outputPath);

    // Asked at least every 20 ms while write() or finish() waits for the program (from
    // the waiting thread): true gives up the wait, and the call then fails
    // with cancelled() true.
    void setStopRequested(std::function<bool()> stopRequested) {
        stopRequested_ = std::move(stopRequested);
    }
    bool cancelled() const { return cancelled_; }

    bool write(const float *samples, qsizetype frames) override;
    bool finish() override;
    QString errorString() const override { return error_; }

private:
    bool feed(const char *data, qsizetype bytes);
    bool waitUntil(const std::function<bool()> &done);
    void fail(const QString &why);
    QString lastOutputLine() const;

    std::unique_ptr<QProcess> process_ = std::make_unique<QProcess>();
    QString name_;
    QByteArray outputTail_; // last bytes the program printed, for the error text
    QString error_;
    qsizetype frameBytes_ = 0;
    std::function<bool()> stopRequested_;
    bool cancelled_ = false;
};
