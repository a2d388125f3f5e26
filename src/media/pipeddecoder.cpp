/*
 * Decodes sound through an ffmpeg child whose standard output is parsed as a float WAV stream. The
 * constructor starts the child and reads the header, which leaves the pipe at the first sample;
 * read() hands out whole frames from there until one read comes up short. Both get their bytes
 * through take(), whose short result is how an end or a stall is noticed. Failures are kept as
 * text, so a caller checks hasError() after its last read.
 */
#include "media/pipeddecoder.h"

#include "core/childprocess.h"

#include <QtEndian>

#include <cstring>

namespace {

// How long the child may stay silent before the decoding counts as failed.
constexpr int kSilenceMs = 30000;
// A WAV header chunk larger than this is no header of ffmpeg's.
constexpr quint32 kLargestHeaderChunk = 1 << 20;

} // namespace

PipedDecoder::PipedDecoder(const QString &ffmpeg, const QString &path) : path_(path) {
    DieWithUs(*process_);
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setStandardErrorFile(QProcess::nullDevice());
    process_->start(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                             path, QStringLiteral("-map"), QStringLiteral("0:a:0"),
                             QStringLiteral("-acodec"), QStringLiteral("pcm_f32le"),
                             QStringLiteral("-f"), QStringLiteral("wav"), QStringLiteral("-")});
    if (!process_->waitForStarted()) {
        fail(QStringLiteral("ffmpeg cannot be started: ") + process_->errorString());
        return;
    }
    if (!readHeader() && error_.isEmpty())
        fail(QStringLiteral("ffmpeg gave no sound"));
}

PipedDecoder::~PipedDecoder() {
    StopChild(std::move(process_));
}

void PipedDecoder::fail(const QString &why) {
    // channels_ stays as it was, so after a failure in mid-stream isOpen() still holds while
    // isActive() does not.
    error_ = QStringLiteral("cannot decode ") + path_ + QStringLiteral(": ") + why;
    ended_ = true;
}

QByteArray PipedDecoder::take(qint64 size) {
    QByteArray bytes;
    // A pipe delivers in pieces of any size, so this gathers until size is reached; the silence
    // limit starts anew with each wait.
    while (bytes.size() < size) {
        if (process_->bytesAvailable() == 0 && !process_->waitForReadyRead(kSilenceMs))
            break; // ended, or silent too long
        bytes += process_->read(size - bytes.size());
    }
    return bytes;
}

bool PipedDecoder::readHeader() {
    const QByteArray riff = take(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8) != "WAVE")
        return false;
    // Chunks up to "data", whose size ffmpeg cannot know on a pipe.
    for (;;) {
        const QByteArray head = take(8);
        if (head.size() < 8)
            return false;
        const QByteArray id = head.left(4);
        // Succeeds only when an earlier "fmt " chunk gave channels of 32-bit samples.
        if (id == "data")
            return channels_ > 0;
        const quint32 size = qFromLittleEndian<quint32>(head.constData() + 4);
        if (size > kLargestHeaderChunk)
            return false;
        // RIFF pads chunks to an even length: a size of 27 takes 28 bytes, or the next head would
        // start one byte early.
        const QByteArray body = take(size + (size & 1));
        if (body.size() < qsizetype(size))
            return false;
        if (id == "fmt " && size >= 16) {
            channels_ = qFromLittleEndian<quint16>(body.constData() + 2);
            sampleRate_ = int(qFromLittleEndian<quint32>(body.constData() + 4));
            if (qFromLittleEndian<quint16>(body.constData() + 14) != 32)
                channels_ = 0;
        }
    }
}

qsizetype PipedDecoder::read(float *buffer, qsizetype maxFrames) {
    if (!isActive())
        return 0;
    const qsizetype frameBytes = qsizetype(channels_) * qsizetype(sizeof(float));
    const QByteArray bytes = take(maxFrames * frameBytes);
    // A cut-off last frame is dropped: in stereo, 16383 bytes give 2047 frames of 8 bytes.
    const qsizetype frames = bytes.size() / frameBytes;
    std::memcpy(buffer, bytes.constData(), size_t(frames * frameBytes));
    positionFrames_ += frames;
    // 4096 frames read by 2048 end only at a third read, which returns 0 and checks the exit code.
    if (frames < maxFrames) {
        ended_ = true;
        // waitForFinished is false also for a child that has already ended.
        if (process_->state() != QProcess::NotRunning && !process_->waitForFinished(kSilenceMs))
            fail(QStringLiteral("ffmpeg fell silent"));
        else if (process_->exitStatus() != QProcess::NormalExit || process_->exitCode() != 0)
            fail(QStringLiteral("ffmpeg failed while decoding"));
    }
    return frames;
}
