#include "../unit/media/audiometer.h"
#include "clifixture.h"
#include "watchpage.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
const QString kAnyUrl = "http://127.0.0.1:9/watch?v=x";
}

TEST_F(CliTest, NormalizeModesThatCannotApplyAreUsageErrors) {
    const QList<QStringList> cases = {
        {"download", kAnyUrl, "--audio", "0", "--normalize=loud"},
        {"download", kAnyUrl, "--audio", "0", "--normalize="},
        {"download", kAnyUrl, "--audio", "0", "--normalize=loudness:-40"},
        {"download", kAnyUrl, "--audio", "0", "--normalize=loudness:x"},
        {"download", kAnyUrl, "--audio", "0", "--normalize=peak:3"},
        {"download", kAnyUrl, "--audio", "4", "--normalize=replaygain"},
        {"download", kAnyUrl, "--audio", "11", "--normalize=loudness"},
        {"download", kAnyUrl, "--video", "1", "--normalize=loudness"},
        {"check", kAnyUrl, "--no-tags"},
    };
    for (const QStringList &args : cases) {
        const CliRun r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString() << "\n" << r.err.constData();
        EXPECT_TRUE(r.errText().startsWith("tavrix-cli: ")) << r.err.constData();
    }
    EXPECT_TRUE(run({"--help"}).outText().contains("--normalize=replaygain"));
}

// Loudness on a row peak mode refuses (OGG), at a target of the command
// line: the meter agrees, the log names the mode, the file carries the
// title and the page; --no-tags leaves them out.
TEST_F(CliTest, LoudnessTargetAndTagsFromTheCommandLine) {
    const CliRun r = run({"download", watchUrl(), "--to", userDir(), "--audio", "9",
                          "--normalize=loudness:-20", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QString file = QJsonDocument::fromJson(r.out).object().value("result").toString();
    EXPECT_TRUE(r.errText().contains("Step3/3 STATUS: "));
    // The mode and the loudness before and after, on standard error.
    EXPECT_TRUE(r.errText().contains(QRegularExpression(
        "tavrix-cli: Normalize mode loudness:-20: measured -?[0-9.]+ LUFS.*; result -20.0 LUFS")))
        << r.err.constData();
    EXPECT_NEAR(MeasureLoudness(file).integrated, -20, 0.5);
    EXPECT_EQ(ProbeTag(file, "title"), DemoWatchTitle());
    EXPECT_EQ(ProbeTag(file, "comment"), watchUrl());

    const CliRun bare =
        run({"download", watchUrl(), "--to", userDir(), "--audio", "2", "--no-tags"});
    ASSERT_EQ(bare.exitCode, 0) << bare.err.constData();
    EXPECT_EQ(ProbeTag(bare.outText().trimmed(), "title"), "");
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}

// audio.cfg chooses the ceiling and tagging; the bare flag stays peak even
// when the file names another mode.
TEST_F(CliTest, TheBareFlagIsPeakWhateverAudioCfgSays) {
    ASSERT_TRUE(QDir().mkpath(configDir()));
    QFile cfg(configDir() + "/audio.cfg");
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("normalize=loudness:-25\ntags=0\n");
    cfg.close();
    const CliRun r =
        run({"download", watchUrl(), "--to", userDir(), "--audio", "2", "--normalize"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QString file = r.outText().trimmed();
    EXPECT_GT(MeasureLoudness(file).truePeak, -1.0); // full scale, as peak mode brings it
    EXPECT_EQ(ProbeTag(file, "title"), "");
}
