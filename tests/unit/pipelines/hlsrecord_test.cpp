// The record of a kept HLS download: a record saved before still loads, one
// saved now loads back as it was and counts as a part record's bytes, and a
// damaged one is named.
#include "pipelines/fetch/hlsrecord.h"
#include "pipelines/partrecord.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
void Write(const QString &path, const QByteArray &text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}
} // namespace

TEST(HlsRecord, ASavedRecordLoadsAndADamagedOneIsNamed) {
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.mp4.hls.record");

    // As the records of kept downloads were written before.
    Write(path, R"({"format":1,"url":"http://127.0.0.1/hls/index.m3u8","length":-1,)"
                R"("declared":false,"filled":[[0,1234]],"complete":false,)"
                R"("hls":{"fingerprint":"f00d","pieces":3,"complete":false}})"
                "\n");
    QString problem;
    std::optional<HlsRecord> earlier = LoadHlsRecord(path, &problem);
    ASSERT_TRUE(earlier) << problem.toStdString();
    EXPECT_EQ(earlier->url, "http://127.0.0.1/hls/index.m3u8");
    EXPECT_EQ(earlier->fingerprint, "f00d");
    EXPECT_EQ(earlier->pieces, 3);
    EXPECT_EQ(earlier->bytes, 1234);
    EXPECT_FALSE(earlier->complete);

    const HlsRecord now{"http://127.0.0.1/hls/index.m3u8", "beef", 12, 99999, true};
    ASSERT_TRUE(SaveHlsRecord(path, now, &problem)) << problem.toStdString();
    const std::optional<HlsRecord> back = LoadHlsRecord(path, &problem);
    ASSERT_TRUE(back) << problem.toStdString();
    EXPECT_EQ(back->fingerprint, "beef");
    EXPECT_EQ(back->pieces, 12);
    EXPECT_EQ(back->bytes, 99999);
    EXPECT_TRUE(back->complete);
    const std::optional<PartRecord> asPart = LoadPartRecord(path, &problem);
    ASSERT_TRUE(asPart) << problem.toStdString();
    EXPECT_EQ(asPart->filledBytes(), 99999);
    EXPECT_FALSE(asPart->complete); // the remux is still to come

    const char *damaged[] = {
        R"({"format":1,"length":-1,"filled":[[0,10]],"complete":false})", // a transfer's
        R"({"format":1,"length":-1,"filled":[[0,10]],"hls":{"fingerprint":"f","pieces":0}})",
        R"({"format":1,"length":-1,"filled":[[5,10]],"hls":{"fingerprint":"f","pieces":1}})",
        R"({"format":1,"length":-1,"filled":[],"hls":{"fingerprint":"","pieces":0}})",
        R"({"format":2,"length":-1,"filled":[],"hls":{"fingerprint":"f","pieces":0}})",
        "not json",
    };
    for (const char *text : damaged) {
        SCOPED_TRACE(text);
        Write(path, text);
        EXPECT_FALSE(LoadHlsRecord(path, &problem));
        EXPECT_EQ(problem, path + " is damaged");
    }
    QFile::remove(path);
    EXPECT_FALSE(LoadHlsRecord(path, &problem));
    EXPECT_TRUE(problem.isEmpty());
}
