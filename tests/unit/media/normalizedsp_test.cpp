#include "media/normalizedsp.h"

#include <gtest/gtest.h>

#include <vector>

TEST(NormalizeDSP, ScalesSamplesTable) {
    struct Case {
        const char *what;
        qint32 peak;
        std::vector<qint16> in, out;
    } cases[] = {
        {"quiet file: just under x4, truncated toward zero",
         8192,
         {100, -100, 8192, -8192},
         {399, -399, 32767, -32767}},
        {"peak of -32768 scales by 32767/32768",
         32768,
         {-32768, 32767, 1, -1, 0},
         {-32767, 32766, 0, 0, 0}},
        {"already at full scale: unchanged",
         32767,
         {32767, -32767, 12345, -1},
         {32767, -32767, 12345, -1}},
        {"silence (peak 0) passes unchanged", 0, {0, 0, 5, -5}, {0, 0, 5, -5}},
        {"both channels of a stereo frame scaled alike",
         16384,
         {1000, 1000, -1000, -1000},
         {1999, 1999, -1999, -1999}},
    };
    for (auto &c : cases) {
        std::vector<qint16> block = c.in;
        NormalizeDSP(block.data(), qsizetype(block.size() * sizeof(qint16)), c.peak);
        EXPECT_EQ(block, c.out) << c.what;
    }
}

TEST(NormalizeDSP, BlocksOfZeroAndOneByteChangeNothing) {
    qint16 block[2] = {100, 200};
    NormalizeDSP(block, 0, 8192);
    EXPECT_EQ(block[0], 100);
    NormalizeDSP(block, 1, 8192);
    EXPECT_EQ(block[0], 100);
    // An odd length scales the whole samples only.
    NormalizeDSP(block, 3, 8192);
    EXPECT_EQ(block[0], 399);
    EXPECT_EQ(block[1], 200);
}
