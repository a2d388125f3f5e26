#pragma once

#include "media/audioencoder.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <functional>

// MP3 through the lame program: started as `lame -b <kbit/s> - <output>` and
// fed a WAV header and the samples on its standard input. At most a bounded
// amount of data waits in our write buffer; beyond that write() waits until
// lame has taken some, and finish() until lame has ended. Those waits block in
// short slices and run no event loop: the encoder lives on the normaliser's
// worker thread, which has none. lame dies with the thread that started it.
class AudioLameEncoder : public AudioEncoder {
public:
    // Starts lame; when that fails, failed() is true and errorString() says why.
    AudioLameEncoder(const QString &program, int kbps, const QString &outputPath, int channels,
                     int sampleRate);
    ~AudioLameEncoder() override;
    AudioLameEncoder(const AudioLameEncoder &) = delete;
    AudioLameEncoder &operator=(const AudioLameEncoder &) = delete;

    // The argument vector handed to lame.
    static QStringList arguments(int kbps, const QString &outputPath);

    // Asked at least every 20 ms while write() or finish() waits for lame (from
    // the waiting thread): true gives up the wait, and the call then fails
    // with cancelled() true.
    void setStopRequested(std::function<bool()> stopRequested) {
        stopRequested_ = std::move(stopRequested);
    }
    bool cancelled() const { return cancelled_; }

    bool write(const qint16 *samples, qsizetype bytes) override;
    bool finish() override;
    QString errorString() const override { return error_; }

private:
    bool feed(const char *data, qsizetype bytes);
    bool waitUntil(const std::function<bool()> &done);
    void fail(const QString &why);
    QString lastOutputLine() const;

    QProcess process_;
    QByteArray outputTail_; // last bytes lame printed, for the error text
    QString error_;
    std::function<bool()> stopRequested_;
    bool cancelled_ = false;
};
