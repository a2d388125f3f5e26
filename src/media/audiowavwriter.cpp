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
    file_.reset(sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info));
    if (!file_) {
        error_ = QStringLiteral("cannot write ") + path + QStringLiteral(": ") +
                 QString::fromLocal8Bit(sf_strerror(nullptr));
        return;
    }
    sf_command(file_.get(), SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
}

AudioWavWriter::~AudioWavWriter() = default;

bool AudioWavWriter::write(const qint16 *samples, qsizetype bytes) {
    if (!file_)
        return false;
    const sf_count_t count = sf_count_t(bytes) / sf_count_t(sizeof(qint16));
    if (sf_write_short(file_.get(), samples, count) != count) {
        error_ = QStringLiteral("writing the WAV file failed: ") +
                 QString::fromLocal8Bit(sf_strerror(file_.get()));
        file_.reset();
        return false;
    }
    return true;
}

bool AudioWavWriter::finish() {
    if (!file_)
        return false;
    // sf_close writes the final header sizes; its result is the file's fate.
    const int result = sf_close(file_.release());
    if (result != 0) {
        error_ = QStringLiteral("completing the WAV file failed: ") +
                 QString::fromLocal8Bit(sf_error_number(result));
        return false;
    }
    return true;
}
