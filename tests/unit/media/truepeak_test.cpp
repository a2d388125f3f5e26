#include "audiometer.h"
#include "media/audiodecoder.h"
#include "media/loudnessmeter.h"
#include "media/mp3followmeter.h"
#include "media/truepeakmeter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Interleaved samples: channel c of frame n is tone(c, n).
template <typename Tone> std::vector<float> makeSamples(int channels, int frames, Tone tone) {
    std::vector<float> samples;
    for (int n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c)
            samples.push_back(float(tone(c, n)));
    return samples;
}

double sine(double amplitude, double cyclesPerSample, double phase, int n) {
    return amplitude * std::sin(2 * std::numbers::pi * cyclesPerSample * n + phase);
}

// The true peak of a whole file as decoded by libsndfile, in dBTP.
double decodedTruePeak(const QString &path) {
    AudioDecoder decoder(path);
    TruePeakMeter meter(decoder.channels(), decoder.sampleRate());
    std::vector<float> block(std::size_t(4096 * decoder.channels()));
    while (decoder.isActive())
        meter.add(block.data(), decoder.read(block.data(), 4096));
    return meter.peakDb().value_or(NAN);
}

} // namespace

// The meter reads what libebur128's reads, at every oversampling factor,
// when the stream comes in blocks that cut the filter's span; between the
// samples of a quarter-rate tone at 45 degrees it finds the 3 dB the samples
// miss.
TEST(TruePeakMeter, ReadsAsLibebur128AtEveryRateAcrossBlocks) {
    const int frames = 4000;
    const struct {
        const char *what;
        int rate;
        int channels;
        std::vector<float> samples;
    } cases[] = {
        {"quarter-rate tone between its samples, 44.1 kHz", 44100, 1,
         makeSamples(1, frames,
                     [](int, int n) { return sine(0.9, 0.25, std::numbers::pi / 4, n); })},
        {"two channels near Nyquist, 48 kHz", 48000, 2,
         makeSamples(2, frames,
                     [](int c, int n) { return sine(c ? 0.5 : 0.7, c ? 0.41 : 0.37, 0.3, n); })},
        {"2x oversampling, 96 kHz", 96000, 2,
         makeSamples(2, frames, [](int c, int n) { return sine(0.8, c ? 0.45 : 0.3, 1.0, n); })},
        {"the samples themselves, 192 kHz", 192000, 1,
         makeSamples(1, frames, [](int, int n) { return sine(0.6, 0.25, 0.5, n); })},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TruePeakMeter ours(c.channels, c.rate);
        LoudnessMeter reference(c.channels, c.rate, true);
        for (int n = 0; n < frames; n += 7) {
            const int count = std::min(7, frames - n);
            ours.add(c.samples.data() + n * c.channels, count);
            reference.add(c.samples.data() + n * c.channels, count);
        }
        ASSERT_TRUE(ours.peakDb() && reference.truePeakDb());
        EXPECT_NEAR(*ours.peakDb(), *reference.truePeakDb(), 1e-4);
    }
    TruePeakMeter quarter(1, 44100);
    quarter.add(cases[0].samples.data(), frames);
    // The samples lie at -3.9 dB; the filter reads the tone's -0.9 a tenth high.
    EXPECT_NEAR(*quarter.peakDb(), 20 * std::log10(0.9), 0.15);
    EXPECT_EQ(TruePeakMeter(2, 44100).peakDb(), std::nullopt);
}

// An MP3 read while it grows, in pieces that cut its frames, measures as a
// decode of the finished file does; a file that never came or holds no MP3
// is a failure with its cause, so the result is decoded after all.
TEST(Mp3FollowMeter, FollowsAGrowingFileAndFailsWithoutOne) {
    QTemporaryDir dir;
    const QString mp3 = dir.filePath("tone.mp3");
    MakeClip(mp3, "aevalsrc=0.7*sin(2*PI*440*t)|0.5*sin(2*PI*9000*t):s=44100:d=3",
             {"-ab", "128k", "-acodec", "libmp3lame"});
    QFile whole(mp3);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();

    const QString growing = dir.filePath("growing.mp3");
    Mp3FollowMeter follower(growing);
    follower.update(); // not made yet
    QFile written(growing);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    for (qsizetype at = 0; at < bytes.size(); at += 1000) {
        written.write(bytes.mid(at, 1000));
        written.flush();
        follower.update();
    }
    written.close();
    ASSERT_TRUE(follower.finish()) << follower.errorString().toStdString();
    ASSERT_TRUE(follower.truePeakDb());
    EXPECT_NEAR(*follower.truePeakDb(), decodedTruePeak(mp3), 0.01);
    EXPECT_NEAR(*follower.integrated(), MeasureLoudness(mp3).integrated, 0.1);

    Mp3FollowMeter never(dir.filePath("never.mp3"));
    EXPECT_FALSE(never.finish());
    EXPECT_TRUE(never.errorString().contains("never.mp3"));
    const QString noise = dir.filePath("noise.mp3");
    QFile text(noise);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(20000, 'x'));
    text.close();
    Mp3FollowMeter garbage(noise);
    EXPECT_FALSE(garbage.finish());
    EXPECT_TRUE(garbage.errorString().contains("noise.mp3"));
}
