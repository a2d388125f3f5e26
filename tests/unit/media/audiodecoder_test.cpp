/*
 * Runs AudioDecoder over files that ffmpeg synthesises, and BlockPeak over a literal array. The
 * decoding tests open the decoder on a fresh file, call read until isActive turns false, and keep
 * the largest BlockPeak of the blocks. Lengths and read counts are in frames while BlockPeak takes
 * single samples, so a stereo count must be doubled on the way.
 */
#include "media/audiodecoder.h"
#include "media/audiolevel.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// libsndfile decodes the kinds of file the converter hands over (MP3, 16-bit
// and float WAV), 44100 Hz stereo, block by block to the end, as float.
TEST(AudioDecoder, DecodesMp3AndWavToTheEnd) {
    QTemporaryDir dir;
    const struct {
        const char *name;
        QStringList codec;
    } inputs[] = {{"tone.mp3", {"-acodec", "mp3", "-ab", "192k"}},
                  {"tone.wav", {"-acodec", "pcm_s16le"}},
                  {"float.wav", {"-acodec", "pcm_f32le"}}};
    for (const auto &in : inputs) {
        SCOPED_TRACE(in.name);
        const QString path = dir.path() + '/' + in.name;
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                                 "aevalsrc=0.251*sin(2*PI*440*t)|0.251*sin(2*PI*440*t):s=44100:d=2",
                                 "-ar", "44100", "-ac", "2"} +
                         in.codec + QStringList{path});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000));

        AudioDecoder decoder(path);
        ASSERT_TRUE(decoder.isOpen()) << decoder.errorString().toStdString();
        EXPECT_EQ(decoder.channels(), 2);
        EXPECT_EQ(decoder.sampleRate(), 44100);
        // 2 s at 44100 Hz is 88200 frames, for the MP3 as well: the padding an MP3 encoder adds
        // must not be counted.
        EXPECT_EQ(decoder.lengthFrames(), 2 * 44100);

        // Room for 2500 stereo frames, the most one read below asks for.
        std::vector<float> block(5000);
        qint64 total = 0;
        double peak = 0;
        while (decoder.isActive()) {
            const qsizetype frames = decoder.read(block.data(), 2500);
            total += frames;
            peak = std::max(peak, BlockPeak(block.data(), frames * 2));
        }
        // The end of the loop alone doesn't tell a finished file from a broken one.
        EXPECT_FALSE(decoder.hasError()) << decoder.errorString().toStdString();
        EXPECT_EQ(total, decoder.lengthFrames());
        EXPECT_EQ(decoder.positionFrames(), total);
        EXPECT_NEAR(peak, 0.251, 0.01); // -12 dBFS
        // Reading on after the end is allowed and gives no frames.
        EXPECT_EQ(decoder.read(block.data(), 2500), 0);
    }
}

TEST(AudioDecoder, MissingFileIsReportedWithItsName) {
    AudioDecoder decoder("/nonexistent/aou.mp3");
    EXPECT_FALSE(decoder.isOpen());
    // A read loop on a file that didn't open is therefore never entered.
    EXPECT_FALSE(decoder.isActive());
    EXPECT_TRUE(decoder.errorString().contains("/nonexistent/aou.mp3"));
}

// A decoded MP3 of a clipped source goes past full scale: its samples stay
// as they are, not held at 1.0, so a gain below 0 dB can still save them.
TEST(AudioDecoder, SamplesBeyondFullScaleStay) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/hot.wav";
    QProcess ffmpeg;
    // The float codec matters: 16-bit samples would already be clipped at full scale in the
    // fixture.
    ffmpeg.start("ffmpeg",
                 {"-v", "error", "-y", "-f", "lavfi", "-i",
                  "aevalsrc=1.3*sin(2*PI*440*t):s=44100:d=1", "-acodec", "pcm_f32le", path});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    AudioDecoder decoder(path);
    ASSERT_TRUE(decoder.isOpen()) << decoder.errorString().toStdString();
    std::vector<float> block(4096);
    double peak = 0;
    // The source is mono, so the frame count is also the sample count. read runs as an argument,
    // so the block is filled before BlockPeak looks at it.
    while (decoder.isActive())
        peak = std::max(peak, BlockPeak(block.data(), decoder.read(block.data(), 4096)));
    EXPECT_NEAR(peak, 1.3, 0.001);
}

TEST(BlockPeak, CountsTheLargestMagnitudeOfAnyChannel) {
    const float samples[] = {0.1f, -0.2f, 0.3f, -1.25f, 0.05f};
    // An empty block counts as silence.
    EXPECT_EQ(BlockPeak(samples, 0), 0);
    // The count limits the scan: three samples stop just before -1.25, and all five give 1.25, the
    // magnitude of a negative sample beyond full scale.
    EXPECT_FLOAT_EQ(BlockPeak(samples, 3), 0.3f);
    EXPECT_FLOAT_EQ(BlockPeak(samples, 5), 1.25f);
}
