#pragma once

#include "media/audioencoder.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <functional>

// MP3 through the lame program: started as `lame -b <kbit/s> - <output>` and
// fed a WAV header and the samples on its standard input. At most a bounded
// amount of data waits in our write buffer; beyond that write() waits until
// lame has taken some, and finish() until lame has ended. Those waits run no
// event loop of their own: one started while the application quits returns at
// once, so the wait would never end.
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

    // Asked about every 20 ms while write() or finish() waits for lame: it may
    // let the front end handle events, and false gives up the wait (the call
    // then fails with cancelled() true).
    void setKeepWaiting(std::function<bool()> keepWaiting) {
        m_keepWaiting = std::move(keepWaiting);
    }
    bool cancelled() const { return m_cancelled; }

    bool write(const qint16 *samples, qsizetype bytes) override;
    bool finish() override;
    QString errorString() const override { return m_error; }

private:
    bool feed(const char *data, qsizetype bytes);
    bool waitUntil(const std::function<bool()> &done);
    void fail(const QString &why);
    QString lastOutputLine() const;

    QProcess m_process;
    QByteArray m_outputTail; // last bytes lame printed, for the error text
    QString m_error;
    std::function<bool()> m_keepWaiting;
    bool m_cancelled = false;
};
