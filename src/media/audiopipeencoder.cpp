#include "media/audiopipeencoder.h"

#include "core/childprocess.h"

#include <QRegularExpression>
#include <QtEndian>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qint64 kMaxPendingBytes = 1 << 20;
constexpr int kPipeBytes = 1 << 20;
constexpr qsizetype kOutputTailBytes = 2048;
// The longest a wait blocks before stopRequested is asked again.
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

// A streaming WAV header: the sizes say "unknown", so the encoder reads the samples
// until its standard input closes (a stated size would make it stop there).
QByteArray streamingWavHeader(int channels, int sampleRate) {
    const quint16 blockAlign = quint16(channels * 4);
    QByteArray header;
    header.append("RIFF");
    appendLE32(header, 0xFFFFFFFFu);
    header.append("WAVEfmt ");
    appendLE32(header, 16);
    appendLE16(header, 3); // IEEE float
    appendLE16(header, quint16(channels));
    appendLE32(header, quint32(sampleRate));
    appendLE32(header, quint32(sampleRate) * blockAlign);
    appendLE16(header, blockAlign);
    appendLE16(header, 32);
    header.append("data");
    appendLE32(header, 0xFFFFFFFFu);
    return header;
}

} // namespace

AudioPipeEncoder::AudioPipeEncoder(const QString &program, const QStringList &arguments,
                                   const QString &name, int channels, int sampleRate)
    : name_(name), frameBytes_(qsizetype(channels) * qsizetype(sizeof(float))) {
    process_->setProcessChannelMode(QProcess::MergedChannels);
    // lame and ffmpeg print progress as it goes; read it so its pipe never fills.
    QObject::connect(process_.get(), &QProcess::readyReadStandardOutput, process_.get(), [this] {
        outputTail_ += process_->readAllStandardOutput();
        if (outputTail_.size() > kOutputTailBytes)
            outputTail_.remove(0, outputTail_.size() - kOutputTailBytes);
    });
    DieWithUs(*process_);
    // A pipe of 64 KiB holds a few milliseconds of lame's work: whenever this
    // thread was not scheduled for that long, the encoder ran dry. 1 MiB
    // (Linux's default limit) holds some 40 ms; where it cannot grow it stays.
    process_->setChildProcessModifier([tie = process_->childProcessModifier()] {
        if (tie)
            tie();
        fcntl(STDIN_FILENO, F_SETPIPE_SZ, kPipeBytes);
    });
    process_->start(program, arguments);
    if (!process_->waitForStarted()) {
        fail(QStringLiteral("cannot start ") + program + QStringLiteral(": ") +
             process_->errorString());
        return;
    }
    const QByteArray header = streamingWavHeader(channels, sampleRate);
    feed(header.constData(), header.size());
}

AudioPipeEncoder::~AudioPipeEncoder() {
    StopChild(std::move(process_));
}

QStringList AudioPipeEncoder::lameArguments(int kbps, int sampleRate, const QString &outputPath) {
    QStringList args = kbps > 0 ? QStringList{QStringLiteral("-b"), QString::number(kbps)}
                                : QStringList{QStringLiteral("-V"), QStringLiteral("0")};
    // --resample takes kHz.
    args << QStringLiteral("--resample") << QString::number(sampleRate / 1000.0)
         << QStringLiteral("-") << outputPath;
    return args;
}

QStringList AudioPipeEncoder::ffmpegArguments(const QString &rowOptions, const QStringList &extra,
                                              const QString &outputPath) {
    QStringList args{
        QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-v"),
        QStringLiteral("error"),        QStringLiteral("-y"),       QStringLiteral("-f"),
        QStringLiteral("wav"),          QStringLiteral("-i"),       QStringLiteral("-")};
    args += rowOptions.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    args += extra;
    args += outputPath;
    return args;
}

bool AudioPipeEncoder::write(const float *samples, qsizetype frames) {
    return feed(reinterpret_cast<const char *>(samples), frames * frameBytes_);
}

bool AudioPipeEncoder::feed(const char *data, qsizetype bytes) {
    if (!error_.isEmpty())
        return false;
    if (process_->state() != QProcess::Running) {
        fail(name_ + QStringLiteral(" ended before its input did"));
        return false;
    }
    if (process_->write(data, bytes) != bytes) {
        fail(QStringLiteral("cannot feed ") + name_ + QStringLiteral(": ") +
             process_->errorString());
        return false;
    }
    // Without an event loop QProcess hands its buffer to the pipe only while
    // it waits: hand over what the pipe takes now, so the program never runs
    // dry while this thread does other work.
    process_->waitForBytesWritten(0);
    if (process_->bytesToWrite() > kMaxPendingBytes &&
        !waitUntil([this] { return process_->bytesToWrite() <= kMaxPendingBytes; })) {
        fail(name_ + (cancelled_ ? QStringLiteral(" was stopped before it had all its input")
                                 : QStringLiteral(" ended before its input did")));
        return false;
    }
    return true;
}

bool AudioPipeEncoder::finish() {
    if (!error_.isEmpty())
        return false;
    process_->closeWriteChannel();
    if (!waitUntil([this] { return process_->state() == QProcess::NotRunning; })) {
        fail(name_ + QStringLiteral(" was stopped before it had finished"));
        return false;
    }
    if (process_->exitStatus() != QProcess::NormalExit || process_->exitCode() != 0) {
        fail(name_ + QStringLiteral(" failed"));
        return false;
    }
    return true;
}

// Blocks in slices until done() holds; false when the program ends first or a stop
// is requested. QProcess's own waits also drain the program's output.
bool AudioPipeEncoder::waitUntil(const std::function<bool()> &done) {
    while (!done()) {
        if (process_->state() == QProcess::NotRunning)
            return false;
        if (stopRequested_ && stopRequested_()) {
            cancelled_ = true;
            return false;
        }
        if (process_->bytesToWrite() > 0)
            process_->waitForBytesWritten(kWaitSliceMs);
        else
            process_->waitForFinished(kWaitSliceMs);
    }
    return true;
}

void AudioPipeEncoder::fail(const QString &why) {
    QString text = why;
    if (process_->state() == QProcess::NotRunning && process_->error() != QProcess::FailedToStart) {
        if (process_->exitStatus() == QProcess::CrashExit)
            text += QStringLiteral(" (crashed)");
        else
            text += QStringLiteral(" (exit code ") + QString::number(process_->exitCode()) +
                    QLatin1Char(')');
    }
    const QString said = lastOutputLine();
    if (!said.isEmpty())
        text += QStringLiteral(": ") + said;
    error_ = text;
}

QString AudioPipeEncoder::lastOutputLine() const {
    const QStringList lines =
        QString::fromLocal8Bit(outputTail_)
            .split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}
