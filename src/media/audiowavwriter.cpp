#include "media/audiowavwriter.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cmath>

void AudioWavWriter::Closer::operator()(sf_private_tag *file) const {
    sf_close(file);
}

AudioWavWriter::AudioWavWriter(const QString &path, int channels, int sampleRate)
    : channels_(channels) {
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

bool AudioWavWriter::write(const float *samples, qsizetype frames) {
    if (!file_)
        return false;
    const qsizetype count = frames * channels_;
    block_.resize(std::size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        block_[std::size_t(i)] =
            qint16(std::clamp(std::lrint(double(samples[i]) * 32768.0), -32768L, 32767L));
    if (sf_write_short(file_.get(), block_.data(), sf_count_t(count)) != sf_count_t(count)) {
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
