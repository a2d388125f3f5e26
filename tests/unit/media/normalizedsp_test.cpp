#include "media/audiowavwriter.h"
#include "media/normalizedsp.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sndfile.h>

#include <vector>

namespace {

// The 16-bit samples the WAV writer makes of float ones.
std::vector<qint16> written(const std::vector<float> &samples) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/out.wav";
    {
        AudioWavWriter writer(path, 1, 44100);
        EXPECT_TRUE(writer.write(samples.data(), qsizetype(samples.size())));
        EXPECT_TRUE(writer.finish());
    }
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    std::vector<qint16> out(samples.size());
    EXPECT_EQ(sf_read_short(file, out.data(), sf_count_t(out.size())), sf_count_t(out.size()));
    sf_close(file);
    return out;
}

} // namespace

// Peak mode's gain on a written row: a sample at the peak, positive or
// negative, becomes +-32767 however far above or below full scale it was;
// the rest keep their ratio to it, rounded to nearest.
TEST(FullScaleGain, BringsThePeakToExactlyFullScale) {
    constexpr float lsb = 1.0f / 32768;
    const struct {
        const char *what;
        double peak;
        std::vector<float> in;
        std::vector<qint16> out;
    } cases[] = {
        {"quiet file: about x4",
         0.25,
         {100 * lsb, -100 * lsb, 0.25f, -0.25f},
         {400, -400, 32767, -32767}},
        {"peak of -32768 scales by 32767/32768",
         1.0,
         {-1.0f, 32767 * lsb, lsb, 0},
         {-32767, 32766, 1, 0}},
        {"a decoded clip's peak over full scale is brought down",
         1.28,
         {1.28f, -1.28f, 0.64f, 0},
         {32767, -32767, 16384, 0}},
    };
    for (const auto &c : cases) {
        std::vector<float> block = c.in;
        ApplyGain(block.data(), qsizetype(block.size()), FullScaleGain(c.peak));
        EXPECT_EQ(written(block), c.out) << c.what;
    }
}

TEST(FullScaleGain, SilenceKeepsItsSamples) {
    EXPECT_EQ(FullScaleGain(0), 1.0);
}
