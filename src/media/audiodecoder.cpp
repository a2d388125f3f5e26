#include "audiodecoder.h"

#include <QFile>

#include <sndfile.h>

void AudioDecoder::Closer::operator()(sf_private_tag *file) const {
    sf_close(file);
}

AudioDecoder::AudioDecoder(const QString &path) : m_path(path) {
    SF_INFO info{};
    m_file.reset(sf_open(QFile::encodeName(path).constData(), SFM_READ, &info));
    if (!m_file) {
        m_error = QStringLiteral("cannot decode ") + path + QStringLiteral(": ") +
                  QString::fromLocal8Bit(sf_strerror(nullptr));
        return;
    }
    if (info.channels < 1) {
        m_error = QStringLiteral("no audio channels in ") + path;
        m_file.reset();
        return;
    }
    // MP3 decodes to floating point; values just beyond full scale must clip
    // to the 16-bit range instead of wrapping around.
    sf_command(m_file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    m_channels = info.channels;
    m_sampleRate = info.samplerate;
    m_lengthBytes = qint64(info.frames) * info.channels * qint64(sizeof(qint16));
}

AudioDecoder::~AudioDecoder() = default;

qsizetype AudioDecoder::read(qint16 *buffer, qsizetype maxBytes) {
    if (!isActive())
        return 0;
    const sf_count_t frameBytes = sf_count_t(m_channels) * sf_count_t(sizeof(qint16));
    const sf_count_t frames = sf_count_t(maxBytes) / frameBytes;
    const sf_count_t got = qMax<sf_count_t>(sf_readf_short(m_file.get(), buffer, frames), 0);
    // A short read is the end of the stream, or a decoding error.
    if (got < frames) {
        m_ended = true;
        if (sf_error(m_file.get()) != SF_ERR_NO_ERROR)
            m_error = QStringLiteral("decoding ") + m_path + QStringLiteral(" failed: ") +
                      QString::fromLocal8Bit(sf_strerror(m_file.get()));
    }
    const qsizetype bytes = qsizetype(got * frameBytes);
    m_positionBytes += bytes;
    return bytes;
}
