#include "media/audiodecoder.h"
#include "media/audiolevel.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

// libsndfile decodes both kinds of file the converter hands over: MP3 and
// 16-bit WAV, 44100 Hz stereo, block by block to the end.
TEST(AudioDecoder, DecodesMp3AndWavToTheEnd) {
    QTemporaryDir dir;
    const struct {
        const char *name;
        QStringList codec;
    } inputs[] = {{"tone.mp3", {"-acodec", "mp3", "-ab", "192k"}},
                  {"tone.wav", {"-acodec", "pcm_s16le"}}};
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
        EXPECT_EQ(decoder.lengthBytes(), 2 * 44100 * 4);

        std::vector<qint16> block(5000);
        qint64 total = 0;
        qint32 peak = 0;
        while (decoder.isActive()) {
            const qsizetype bytes = decoder.read(block.data(), 10000);
            EXPECT_EQ(bytes % 4, 0); // whole stereo frames only
            total += bytes;
            peak = qMax(peak, BlockPeak(block.data(), bytes / 2));
        }
        EXPECT_FALSE(decoder.hasError()) << decoder.errorString().toStdString();
        EXPECT_EQ(total, decoder.lengthBytes());
        EXPECT_EQ(decoder.positionBytes(), total);
        EXPECT_NEAR(peak, 8225, 300); // -12 dBFS
        EXPECT_EQ(decoder.read(block.data(), 10000), 0);
    }
}

TEST(AudioDecoder, MissingFileIsReportedWithItsName) {
    AudioDecoder decoder("/nonexistent/aou.mp3");
    EXPECT_FALSE(decoder.isOpen());
    EXPECT_FALSE(decoder.isActive());
    EXPECT_TRUE(decoder.errorString().contains("/nonexistent/aou.mp3"));
}

TEST(BlockPeak, CountsTheLargestMagnitudeOfAnyChannel) {
    const qint16 samples[] = {100, -200, 300, -32768, 5};
    EXPECT_EQ(BlockPeak(samples, 0), 0);
    EXPECT_EQ(BlockPeak(samples, 3), 300);
    EXPECT_EQ(BlockPeak(samples, 5), 32768);
}
