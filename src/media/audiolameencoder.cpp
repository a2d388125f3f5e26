/*
 * Encodes 16-bit samples to MP3 by piping them into a lame child process. The constructor starts
 * lame and sends a WAV header; write() queues samples through feed(), and finish() closes the
 * input and checks how lame exited. Both wait in waitUntil(), which also lets the caller give up.
 * The first failure is stored with lame's last output line, and every later write() or finish()
 * then returns false.
 */
#include "media/audiolameencoder.h"

#include "media/childprocess.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtEndian>

namespace {

// Not a hard cap: feed() queues a block whole and only then waits until the backlog is back at 1
// MiB or less.
constexpr qint64 kMaxPendingBytes = 1 << 20;
constexpr qsizetype kOutputTailBytes = 2048;
// The longest a wait blocks before keepWaiting is asked again.
constexpr int kWaitSliceMs = 20;

void appendLE32(QByteArray &out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLE16(QByteArray &out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// A streaming WAV header: the sizes say "unknown", so lame reads the samples
// until its standard input closes (a stated size would make it stop there).
QByteArray streamingWavHeader(int channels, int sampleRate) {
    // Two bytes per sample: stereo gives 4 bytes a frame, and at 44100 Hz a byte rate of 176400.
    const quint16 blockAlign = quint16(channels * 2);
    QByteArray header;
    header.append("RIFF");
    appendLE32(header, 0xFFFFFFFFu);
    header.append("WAVEfmt ");
    appendLE32(header, 16);
    appendLE16(header, 1); // PCM
    appendLE16(header, quint16(channels));
    appendLE32(header, quint32(sampleRate));
    appendLE32(header, quint32(sampleRate) * blockAlign);
    appendLE16(header, blockAlign);
    appendLE16(header, 16);
    header.append("data");
    appendLE32(header, 0xFFFFFFFFu);
    return header;
}

} // namespace

AudioLameEncoder::AudioLameEncoder(const QString &program, int kbps, const QString &outputPath,
                                   int channels, int sampleRate) {
    // Error messages arrive on the same channel as progress, so one handler collects both for the
    // error text.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // lame prints progress as it goes; read it so its pipe never fills.
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] {
        m_outputTail += m_process.readAllStandardOutput();
        if (m_outputTail.size() > kOutputTailBytes)
            m_outputTail.remove(0, m_outputTail.size() - kOutputTailBytes);
    });
    DieWithUs(m_process);
    m_process.start(program, arguments(kbps, outputPath));
    if (!m_process.waitForStarted()) {
        fail(QStringLiteral("cannot start ") + program + QStringLiteral(": ") +
             m_process.errorString());
        return;
    }
    // The header must be the first bytes lame sees. If feeding it fails, the error is set just as
    // for a failed start.
    const QByteArray header = streamingWavHeader(channels, sampleRate);
    feed(header.constData(), header.size());
}

AudioLameEncoder::~AudioLameEncoder() {
    // Reached while lame still runs, such as when the encoder is dropped before finish(). Waiting
    // after the kill reaps the child before the QProcess goes away.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QStringList AudioLameEncoder::arguments(int kbps, const QString &outputPath) {
    return {QStringLiteral("-b"), QString::number(kbps), QStringLiteral("-"), outputPath};
}

// The size is in bytes, not frames: 1000 stereo frames are 4000.
bool AudioLameEncoder::write(const qint16 *samples, qsizetype bytes) {
    return feed(reinterpret_cast<const char *>(samples), bytes);
}

bool AudioLameEncoder::feed(const char *data, qsizetype bytes) {
    if (!m_error.isEmpty())
        return false;
    if (m_process.state() != QProcess::Running) {
        fail(QStringLiteral("lame ended before its input did"));
        return false;
    }
    // QProcess only queues the data here. With no event loop, the queue moves on during the waits
    // below.
    if (m_process.write(data, bytes) != bytes) {
        fail(QStringLiteral("cannot feed lame: ") + m_process.errorString());
        return false;
    }
    if (m_process.bytesToWrite() > kMaxPendingBytes &&
        !waitUntil([this] { return m_process.bytesToWrite() <= kMaxPendingBytes; })) {
        // waitUntil() returns false both for a stop and for an early exit; m_cancelled tells them
        // apart.
        fail(m_cancelled ? QStringLiteral("lame was stopped before it had all its input")
                         : QStringLiteral("lame ended before its input did"));
        return false;
    }
    return true;
}

bool AudioLameEncoder::finish() {
    if (!m_error.isEmpty())
        return false;
    // The header states no length, so end of input is what tells lame to complete the file.
    // QProcess closes the channel only after the queued data is written.
    m_process.closeWriteChannel();
    if (!waitUntil([this] { return m_process.state() == QProcess::NotRunning; })) {
        fail(QStringLiteral("lame was stopped before it had finished"));
        return false;
    }
    if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0) {
        fail(QStringLiteral("lame failed"));
        return false;
    }
    return true;
}

// Blocks in slices until done() holds; false when lame ends first or
// keepWaiting gives up. QProcess's own waits also drain lame's output.
bool AudioLameEncoder::waitUntil(const std::function<bool()> &done) {
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    while (!done()) {
        // done() is tested first, so finish(), which waits for this very state, succeeds instead
        // of ending up here.
        if (m_process.state() == QProcess::NotRunning)
            return false;
        // waitForBytesWritten returns at once when nothing is queued, which would make this loop
        // spin; waitForFinished sleeps instead.
        if (m_process.bytesToWrite() > 0)
            m_process.waitForBytesWritten(kWaitSliceMs);
        else
            m_process.waitForFinished(kWaitSliceMs);
        // A wait may return early, so the timer keeps the question from being asked on every pass.
        // done() is checked again so that a wait just fulfilled is not cancelled.
        if (!done() && m_keepWaiting && sinceAsked.hasExpired(kWaitSliceMs)) {
            if (!m_keepWaiting()) {
                m_cancelled = true;
                return false;
            }
            sinceAsked.restart();
        }
    }
    return true;
}

void AudioLameEncoder::fail(const QString &why) {
    QString text = why;
    // An exit code means something only after lame has run and ended. The result reads like "lame
    // failed (exit code 1): last line printed".
    if (m_process.state() == QProcess::NotRunning && m_process.error() != QProcess::FailedToStart) {
        if (m_process.exitStatus() == QProcess::CrashExit)
            text += QStringLiteral(" (crashed)");
        else
            text += QStringLiteral(" (exit code ") + QString::number(m_process.exitCode()) +
                    QLatin1Char(')');
    }
    const QString said = lastOutputLine();
    if (!said.isEmpty())
        text += QStringLiteral(": ") + said;
    m_error = text;
}

QString AudioLameEncoder::lastOutputLine() const {
    // Splitting on carriage returns too separates progress text that is redrawn in place, leaving
    // just the final piece.
    const QStringList lines =
        QString::fromLocal8Bit(m_outputTail)
            .split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}
