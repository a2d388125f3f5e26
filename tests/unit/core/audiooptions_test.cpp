/*
 * Checks the two text forms of the audio options: the normalize mode as one word with an optional
 * loudness target, and the settings file that holds all options. Both are read, written and read
 * again, so parser and printer must agree. Bad input is refused by the mode parser, whereas the
 * file reader falls back to a default and reports the line.
 */
#include "core/audiooptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(AudioOptions, ModesParseAndPrintAlike) {
    using M = AudioOptions::Mode;
    // A target must lie from -30 to -5, both ends included, and only loudness takes one. Modes
    // without a number still carry the default of -14.
    const struct {
        const char *text;
        bool valid;
        M mode;
        double target;
    } cases[] = {
        {"", true, M::Peak, -14},
        {"peak", true, M::Peak, -14},
        {"Loudness", true, M::Loudness, -14},
        {"loudness:-23", true, M::Loudness, -23},
        {"loudness:-5", true, M::Loudness, -5},
        {"loudness:-30", true, M::Loudness, -30},
        {"replaygain", true, M::ReplayGain, -14},
        {"loudness:-4", false, M::Peak, 0},
        {"loudness:-31", false, M::Peak, 0},
        {"loudness:", false, M::Peak, 0},
        {"peak:1", false, M::Peak, 0},
        {"rms", false, M::Peak, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = ParseNormalizeMode(c.text);
        // ASSERT guards the accesses to parsed below, and refused texts end their pass there.
        ASSERT_EQ(parsed.has_value(), c.valid);
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->mode, c.mode);
        EXPECT_EQ(parsed->targetLufs, c.target);
        EXPECT_EQ(ParseNormalizeMode(NormalizeModeText(*parsed))->targetLufs, c.target);
    }
}

TEST(AudioOptions, SettingsFileRoundTripsAndNamesWhatItIgnores) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/audio.cfg";
    QString warning;
    AudioOptions read = ReadAudioSettings(path, &warning); // missing: the defaults
    EXPECT_EQ(read.mode, AudioOptions::Mode::Peak);
    EXPECT_TRUE(read.tags);
    EXPECT_TRUE(warning.isEmpty());

    AudioOptions written;
    written.mode = AudioOptions::Mode::Loudness;
    written.targetLufs = -18.5;
    written.ceilingDbtp = -2;
    written.tags = false;
    ASSERT_TRUE(WriteAudioSettings(path, written));
    read = ReadAudioSettings(path, &warning);
    EXPECT_EQ(read.mode, AudioOptions::Mode::Loudness);
    EXPECT_EQ(read.targetLufs, -18.5);
    EXPECT_EQ(read.ceilingDbtp, -2);
    EXPECT_FALSE(read.tags);
    EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // ceiling=3 is out of range and gives the default, volume is an unknown key, and the remaining
    // lines must still take effect.
    file.write("# mine\nnormalize=replaygain\nceiling=3\ntags=yes\nvolume=11\n");
    file.close();
    read = ReadAudioSettings(path, &warning);
    EXPECT_EQ(read.mode, AudioOptions::Mode::ReplayGain);
    // The default, and not the -2 written before: each read starts afresh.
    EXPECT_EQ(read.ceilingDbtp, AudioOptions::kDefaultCeiling);
    EXPECT_TRUE(read.tags);
    EXPECT_TRUE(warning.contains("volume=11")) << warning.toStdString();
}
