#include "media/audiowavwriter.h"

#include <QFile>

#include <sndfile.h>

void AudioWavWriter::Closer::operator()(sf_private_tag *file) const {
    sf_close(file);
}

AudioWavWriter::AudioWavWriter(const QString &path, int channels, int sampleRate) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    // RF64 that falls back to plain WAV when the data fits in 4 GiB: a very
    // long recording gets a valid header instead of sizes that wrap.
    info.format = SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
    m_file.reset(sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info));
    if (!m_file) {
        m_error = QStringLiteral("cannot write ") + path + QStringLiteral(": ") +
                  QString::fromLocal8Bit(sf_strerror(nullptr));
        return;
    }
    sf_command(m_file.get(), SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
}

AudioWavWriter::~AudioWavWriter() = default;

bool AudioWavWriter::write(const qint16 *samples, qsizetype bytes) {
    if (!m_file)
        return false;
    const sf_count_t count = sf_count_t(bytes) / sf_count_t(sizeof(qint16));
    if (sf_write_short(m_file.get(), samples, count) != count) {
        m_error = QStringLiteral("writing the WAV file failed: ") +
                  QString::fromLocal8Bit(sf_strerror(m_file.get()));
        m_file.reset();
        return false;
    }
    return true;
}

bool AudioWavWriter::finish() {
    if (!m_file)
        return false;
    // sf_close writes the final header sizes; its result is the file's fate.
    const int result = sf_close(m_file.release());
    if (result != 0) {
        m_error = QStringLiteral("completing the WAV file failed: ") +
                  QString::fromLocal8Bit(sf_error_number(result));
        return false;
    }
    return true;
}
