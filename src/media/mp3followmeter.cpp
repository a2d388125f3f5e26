/*
 * Follows a growing MP3 by pushing its bytes through libmpg123 and the decoded samples into two
 * meters. update() reads up to the present end of the file and decode() drains each chunk;
 * finish() does this a last time and then judges the result. The meters are made when the decoder
 * first reports its format, so they give no value before that. The first failure is kept in error_
 * and stops further updates.
 */
#include "media/mp3followmeter.h"

#include <mpg123.h>

namespace {

// Bytes read from the file at a time; lame writes about 40 KiB a second at 320 kbit/s.
constexpr qint64 kChunkBytes = 64 * 1024;

} // namespace

void Mp3FollowMeter::Closer::operator()(mpg123_handle_struct *handle) const {
    mpg123_delete(handle);
}

Mp3FollowMeter::Mp3FollowMeter(const QString &path) : file_(path) {
    int error = MPG123_OK;
    decoder_.reset(mpg123_new(nullptr, &error));
    if (!decoder_) {
        fail(QString::fromUtf8(mpg123_plain_strerror(error)));
        return;
    }
    // Float, as libsndfile decodes: what goes beyond full scale stays beyond.
    mpg123_param(decoder_.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT, 0);
    // Clears the accepted formats; the loop below then allows float alone at each listed rate, so
    // decode() can read the output as float.
    mpg123_format_none(decoder_.get());
    const long *rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i)
        mpg123_format(decoder_.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    // Feed mode: the decoder opens no file itself and takes the bytes decode() hands it.
    if (mpg123_open_feed(decoder_.get()) != MPG123_OK)
        fail(QString::fromUtf8(mpg123_strerror(decoder_.get())));
}

Mp3FollowMeter::~Mp3FollowMeter() = default;

void Mp3FollowMeter::update() {
    // Also keeps decode() from using a null decoder after a failed construction.
    if (!error_.isEmpty())
        return;
    // QIODevice::Unbuffered: each read asks the file again, past where the last one ended.
    if (!file_.isOpen() &&
        (!file_.exists() || !file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)))
        return;
    char chunk[kChunkBytes];
    qint64 got = 0;
    // read() gives 0 at the present end; the file stays open, so the next update() goes on from
    // there.
    while ((got = file_.read(chunk, kChunkBytes)) > 0 && error_.isEmpty())
        decode(chunk, got);
    if (got < 0)
        fail(file_.errorString());
}

bool Mp3FollowMeter::finish() {
    update();
    // update() passes over a missing file, as the encoder may not have made it yet; once the
    // encoder has ended, it is a failure.
    if (error_.isEmpty() && !file_.isOpen())
        fail(QStringLiteral("the encoder wrote no file"));
    else if (error_.isEmpty() && !peak_)
        fail(QStringLiteral("no sound in ") + file_.fileName());
    return error_.isEmpty();
}

void Mp3FollowMeter::decode(const char *data, qsizetype bytes) {
    if (mpg123_feed(decoder_.get(), reinterpret_cast<const unsigned char *>(data),
                    std::size_t(bytes)) != MPG123_OK) {
        fail(QString::fromUtf8(mpg123_strerror(decoder_.get())));
        return;
    }
    // A chunk can hold many frames or end inside one; the decoder keeps the incomplete rest until
    // the next feed.
    for (;;) {
        off_t frame = 0;
        unsigned char *audio = nullptr;
        std::size_t size = 0;
        const int status = mpg123_decode_frame(decoder_.get(), &frame, &audio, &size);
        if (status == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(decoder_.get(), &rate, &channels, &encoding);
            // The frame count below and both meters rest on a single channel count.
            if (peak_ && channels != channels_) {
                fail(QStringLiteral("the channels change inside ") + file_.fileName());
                return;
            }
            if (!peak_) {
                channels_ = channels;
                peak_.emplace(channels, int(rate));
                meter_.emplace(channels, int(rate), false);
            }
        } else if (status == MPG123_NEED_MORE) {
            return;
        } else if (status != MPG123_OK) {
            fail(QString::fromUtf8(mpg123_strerror(decoder_.get())));
            return;
        }
        if (size > 0 && peak_) {
            const auto *samples = reinterpret_cast<const float *>(audio);
            // In stereo, 9216 bytes / (4 * 2) = 1152 frames.
            const qsizetype frames = qsizetype(size / (sizeof(float) * std::size_t(channels_)));
            peak_->add(samples, frames);
            if (meter_)
                meter_->add(samples, frames);
        }
    }
}

void Mp3FollowMeter::fail(const QString &why) {
    if (error_.isEmpty())
        error_ = QStringLiteral("decoding ") + file_.fileName() + QStringLiteral(" failed: ") + why;
}

std::optional<double> Mp3FollowMeter::truePeakDb() const {
    return peak_ ? peak_->peakDb() : std::nullopt;
}

std::optional<double> Mp3FollowMeter::integrated() const {
    return meter_ ? meter_->integrated() : std::nullopt;
}
