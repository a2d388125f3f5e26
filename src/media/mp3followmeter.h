#pragma once

#include "media/loudnessmeter.h"
#include "media/truepeakmeter.h"

#include <QFile>
#include <QString>

#include <memory>
#include <optional>

struct mpg123_handle_struct;

// The true peak and loudness of an MP3 as a player decodes it, measured
// while its encoder is still writing it: each update() decodes (libmpg123,
// the decoder libsndfile uses for MP3) what the file has grown by since the
// last one, so the check of the result ends soon after the encode. The frame
// lame rewrites at its end (its Info tag) is read as lame first wrote it,
// silent, so nothing is trimmed as gapless: the encoder's delay and padding
// are measured too, which can only raise the peak found.
class Mp3FollowMeter {
public:
    // path must not exist yet, or stale bytes would be read: it is opened
    // once the encoder has made it.
    explicit Mp3FollowMeter(const QString &path);
    ~Mp3FollowMeter();
    Mp3FollowMeter(const Mp3FollowMeter &) = delete;
    Mp3FollowMeter &operator=(const Mp3FollowMeter &) = delete;

    // Decodes what has been written since the last call.
    void update();
    // The encoder has ended: decodes the rest. False when the file could not
    // be read or decoded (errorString() says why) or held no sound.
    bool finish();

    QString errorString() const { return error_; }
    // dBTP; nothing while nothing louder than silence was decoded.
    std::optional<double> truePeakDb() const;
    std::optional<double> integrated() const;

private:
    struct Closer {
        void operator()(mpg123_handle_struct *handle) const;
    };
    void decode(const char *data, qsizetype bytes);
    void fail(const QString &why);

    QFile file_;
    std::unique_ptr<mpg123_handle_struct, Closer> decoder_;
    int channels_ = 0;
    std::optional<TruePeakMeter> peak_;
    std::optional<LoudnessMeter> meter_;
    QString error_;
};
