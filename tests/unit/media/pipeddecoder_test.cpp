#include "audiometer.h"
#include "media/pipeddecoder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Reads the decoder to its end in blocks of an odd size, as the normaliser's
// measuring pass would, and returns what it delivered.
QByteArray ReadAll(PipedDecoder &decoder) {
    QByteArray all;
    std::vector<float> block(2501);
    while (decoder.isActive()) {
        const qsizetype frames = decoder.read(block.data(), qsizetype(block.size()));
        all.append(reinterpret_cast<const char *>(block.data()), frames * 4);
    }
    return all;
}

// The samples as ffmpeg decodes them to float.
QByteArray DecodedFloats(const QString &path) {
    return RunMediaTool("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a", "-f", "f32le",
                                   "-acodec", "pcm_f32le", "-"});
}

} // namespace

// What libsndfile cannot read (AAC in M4A, mono at 48 kHz here) comes whole
// through ffmpeg, at its own rate and channels, sample for sample.
TEST(PipedDecoder, DeliversEverySampleOfAnAacFile) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/tone.m4a";
    MakeClip(path, "sine=f=440:d=3", {"-ac", "1", "-ar", "48000", "-c:a", "aac"});
    PipedDecoder decoder("ffmpeg", path);
    ASSERT_TRUE(decoder.isOpen()) << decoder.errorString().toStdString();
    EXPECT_EQ(decoder.channels(), 1);
    EXPECT_EQ(decoder.sampleRate(), 48000);
    const QByteArray samples = ReadAll(decoder);
    EXPECT_FALSE(decoder.hasError()) << decoder.errorString().toStdString();
    EXPECT_EQ(samples, DecodedFloats(path));
    EXPECT_EQ(decoder.positionFrames() * 4, samples.size());
}

// A file that holds no sound, and one that is not there, fail with the cause.
TEST(PipedDecoder, NoSoundIsAnError) {
    QTemporaryDir dir;
    QFile text(dir.path() + "/notes.m4a");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a sound file\n");
    text.close();
    for (const QString &path : {text.fileName(), dir.path() + "/missing.m4a"}) {
        PipedDecoder decoder("ffmpeg", path);
        EXPECT_FALSE(decoder.isActive());
        EXPECT_TRUE(decoder.errorString().startsWith("cannot decode " + path))
            << decoder.errorString().toStdString();
    }
}
