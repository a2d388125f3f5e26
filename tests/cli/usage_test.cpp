/*
 * Runs the command-line program as a child would use it, once per argument list, and judges it by
 * exit code, stdout and stderr alone. The first test feeds it argument lists it must refuse, then
 * looks for files left behind. The second reads the help, version and format listings, and
 * compares the listings with the program's own row counts and label lists, so a listed number has
 * to match its row.
 */
#include "clifixture.h"
#include "pipelines/formattable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Loopback address, so a case that wrongly got past argument checking would not leave this
// machine.
const QString kAnyUrl = "http://127.0.0.1:9/watch?v=x";
}

TEST_F(CliTest, UsageErrorsExitWithTwoAndTouchNothing) {
    // Values are refused as well as shapes: connections of 0 and 17 both fail, and audio 5 with
    // --normalize fails because row 5 is listed below with normalize false.
    const QList<QStringList> cases = {
        {},
        {"frobnicate", kAnyUrl},
        {"check"},
        {"download"},
        {"check", kAnyUrl, "extra"},
        {"check", kAnyUrl, "--to", "/tmp"},
        {"--bogus"},
        {"download", kAnyUrl, "--quality"},
        {"download", kAnyUrl, "--video", "1", "--audio", "2"},
        {"download", kAnyUrl, "--video", "9"},
        {"download", kAnyUrl, "--audio", "16"},
        {"download", kAnyUrl, "--audio", "-1"},
        {"download", kAnyUrl, "--audio", "x"},
        {"download", kAnyUrl, "--normalize"},
        {"download", kAnyUrl, "--audio", "5", "--normalize"},
        {"download", kAnyUrl, "--to", "/nonexistent/folder"},
        {"download", kAnyUrl, "--connections", "0"},
        {"download", kAnyUrl, "--connections", "17"},
        {"download", kAnyUrl, "--connections", "two"},
        {"check", kAnyUrl, "--connections", "2"},
        {"--list-formats", "check", kAnyUrl},
        {"download", kAnyUrl, "--limit-rate", "fast"},
        {"download", kAnyUrl, "--limit-rate", "100"},
        {"download", kAnyUrl, "--limit-rate", "-2M"},
        {"check", kAnyUrl, "--limit-rate", "2M"},
        {"queue", "--limit-rate", "2M"},
    };
    for (const QStringList &args : cases) {
        const CliRun r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString() << "\n" << r.err.constData();
        EXPECT_TRUE(r.errText().startsWith("tavrix-cli: ")) << r.err.constData();
        EXPECT_TRUE(r.out.isEmpty()) << args.join(' ').toStdString();
    }
    // Looked at once after the loop, so a failure here does not tell which case left the file.
    EXPECT_TRUE(userFiles().isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(CliTest, HelpVersionAndFormatTables) {
    const CliRun help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.outText().startsWith("Usage:"));
    EXPECT_TRUE(help.outText().contains("--list-formats"));

    const CliRun version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.outText(), "tavrix-cli " TAVRIX_VERSION "\n");

    const CliRun plain = run({"--list-formats"});
    EXPECT_EQ(plain.exitCode, 0);
    const QStringList lines = plain.outText().split('\n');
    // The number is padded to width 2, so row 3 reads " 3", a tab, then the trimmed label. A video
    // row must be a whole line; an audio row may have more text after its label.
    for (int i = 0; i < kVideoRowCount; ++i)
        EXPECT_TRUE(lines.contains(QString("%1\t").arg(i, 2) + VideoItemTexts().at(i).trimmed()))
            << i;
    for (int i = 0; i < kAudioRowCount; ++i)
        EXPECT_TRUE(
            plain.outText().contains(QString("%1\t").arg(i, 2) + AudioItemTexts().at(i).trimmed()))
            << i;

    const CliRun json = run({"--list-formats", "--json"});
    EXPECT_EQ(json.exitCode, 0);
    const QJsonObject tables = QJsonDocument::fromJson(json.out).object();
    const QJsonArray video = tables.value("video").toArray();
    const QJsonArray audio = tables.value("audio").toArray();
    // Output that is not JSON parses to an empty object, so it stops here with size 0.
    ASSERT_EQ(video.size(), kVideoRowCount);
    ASSERT_EQ(audio.size(), kAudioRowCount);
    EXPECT_EQ(video.at(2).toObject().value("label").toString(), VideoItemTexts().at(2));
    EXPECT_EQ(audio.at(4).toObject().value("extension").toString(), ".wav");
    EXPECT_TRUE(audio.at(4).toObject().value("normalize").toBool());
    EXPECT_FALSE(audio.at(5).toObject().value("normalize").toBool());
}
