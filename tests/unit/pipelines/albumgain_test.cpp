// The one gain of an album in loudness mode.
#include "pipelines/albumbalance.h"

#include <gtest/gtest.h>

#include <cmath>

// Each expected gain is the smaller of target minus loudest track and ceiling minus highest peak:
// 6 against 7 in the first row, 6 against 2 in the second, 10 against 9 in the third.
TEST(AlbumLoudnessGainTest, TheLoudestMeetsTheTargetUnlessAPeakPassesTheCeiling) {
    const std::optional<double> none;
    const struct {
        const char *what;
        // One entry per track in both lists; an empty one stands for a silent track.
        QList<std::optional<double>> loudness, peaks;
        std::optional<double> gain;
    } cases[] = {
        {"the loudest to -14", {-20.0, -30.0, -25.0}, {-8.0, -18.0, -12.0}, 6.0},
        {"a quiet track's peak holds all back", {-20.0, -30.0}, {-8.0, -3.0}, 2.0},
        {"a silent track counts for nothing", {none, -24.0}, {none, -10.0}, 9.0},
        {"louder than the target: a cut", {-9.0, -12.0}, {-0.5, -2.0}, -5.0},
        {"all silent: no gain", {none, none}, {none, none}, none},
    };
    for (const auto &c : cases) {
        const std::optional<double> gain = AlbumLoudnessGain(c.loudness, c.peaks, -14.0, -1.0);
        // Must be fatal: past it both optionals agree, so *c.gain is not read while empty.
        ASSERT_EQ(gain.has_value(), c.gain.has_value()) << c.what;
        if (gain)
            EXPECT_NEAR(*gain, *c.gain, 1e-9) << c.what;
    }
}
