/*
 * Decodes an audio file through libsndfile, which reaches the bytes by way of a stdio stream
 * opened here and a table of callbacks. The constructor opens the stream, then the decoder on top
 * of it, and records the format; read() then delivers float frames until a short block ends the
 * stream. After a failed open both handles are empty, so read() returns 0.
 */
#include "media/audiodecoder.h"

#include <QFile>

#include <sndfile.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t kReadBufferBytes = 256 * 1024;

std::FILE *stream(void *user) {
    return static_cast<std::FILE *>(user);
}

sf_count_t fileLength(void *user) {
    // The callbacks share one file position, so it is saved here and put back after measuring;
    // otherwise the decoder's next read would start at the end.
    const off_t here = ftello(stream(user));
    if (here < 0 || fseeko(stream(user), 0, SEEK_END) != 0)
        return -1;
    const off_t end = ftello(stream(user));
    return fseeko(stream(user), here, SEEK_SET) == 0 ? sf_count_t(end) : -1;
}

sf_count_t seekTo(sf_count_t offset, int whence, void *user) {
    // fseeko only reports success, while libsndfile expects the new offset.
    return fseeko(stream(user), off_t(offset), whence) == 0 ? sf_count_t(ftello(stream(user))) : -1;
}

sf_count_t readFrom(void *data, sf_count_t count, void *user) {
    return sf_count_t(std::fread(data, 1, std::size_t(count), stream(user)));
}

sf_count_t noWrite(const void *, sf_count_t, void *) {
    return 0;
}

sf_count_t tellOf(void *user) {
    return sf_count_t(ftello(stream(user)));
}

} // namespace

void AudioDecoder::Closer::operator()(sf_private_tag *file) const {
    sf_close(file);
}

void AudioDecoder::Closer::operator()(std::FILE *file) const {
    std::fclose(file);
}

AudioDecoder::AudioDecoder(const QString &path) : path_(path) {
    // "e": close-on-exec, so the lame child does not inherit the descriptor.
    stream_.reset(std::fopen(QFile::encodeName(path).constData(), "rbe"));
    if (!stream_) {
        error_ = QStringLiteral("cannot decode ") + path + QStringLiteral(": ") +
                 QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // setvbuf has to come before any other operation on the stream.
    std::setvbuf(stream_.get(), nullptr, _IOFBF, kReadBufferBytes);
    SF_VIRTUAL_IO io{fileLength, seekTo, readFrom, noWrite, tellOf};
    SF_INFO info{};
    file_.reset(sf_open_virtual(&io, SFM_READ, &info, stream_.get()));
    if (!file_) {
        // With no handle to ask, a null argument yields the error of the failed open.
        error_ = QStringLiteral("cannot decode ") + path + QStringLiteral(": ") +
                 QString::fromLocal8Bit(sf_strerror(nullptr));
        stream_.reset();
        return;
    }
    if (info.channels < 1) {
        error_ = QStringLiteral("no audio channels in ") + path;
        file_.reset();
        stream_.reset();
        return;
    }
    channels_ = info.channels;
    sampleRate_ = info.samplerate;
    lengthFrames_ = qint64(info.frames);
}

AudioDecoder::~AudioDecoder() = default;

qsizetype AudioDecoder::read(float *buffer, qsizetype maxFrames) {
    if (!isActive())
        return 0;
    const sf_count_t frames = sf_count_t(maxFrames);
    // Counts are in frames, so buffer needs room for maxFrames * channels() floats. Asked for 4096
    // with 1000 left, it delivers those 1000 and sets ended_.
    const sf_count_t got = qMax<sf_count_t>(sf_readf_float(file_.get(), buffer, frames), 0);
    // A short read is the end of the stream, or a decoding error.
    if (got < frames) {
        ended_ = true;
        if (sf_error(file_.get()) != SF_ERR_NO_ERROR)
            error_ = QStringLiteral("decoding ") + path_ + QStringLiteral(" failed: ") +
                     QString::fromLocal8Bit(sf_strerror(file_.get()));
    }
    positionFrames_ += got;
    return qsizetype(got);
}
