/*
 * Runs the built program's download command against the demo site served from this process and
 * judges each run from outside: exit code, standard output, standard error and the files left
 * behind. Without --json, standard output holds just the result's path, while progress and
 * messages go to standard error; with --json an object takes the path's place. Downloads kept as
 * they are get compared byte for byte with the served clip, converted ones by what ffprobe or
 * ffmpeg finds in them. Tests needing two results of one title rely on the program picking a free
 * name.
 */
#include "clifixture.h"
#include "mediacheck.h"
#include "watchpage.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

namespace {

// The loudest sample of the file in dB below full scale, from ffmpeg's volumedetect.
double maxVolume(const QString &path) {
    QProcess ffmpeg;
    // The null muxer throws the decoded sound away, so no file is written. volumedetect reports
    // through ffmpeg's log on standard error, which is why that stream is parsed and no lower log
    // level is set.
    ffmpeg.start("ffmpeg", {"-hide_banner", "-nostdin", "-i", path, "-af", "volumedetect", "-f",
                            "null", "-"});
    ffmpeg.waitForFinished(60000);
    const QRegularExpressionMatch m = QRegularExpression("max_volume: (-?[0-9.]+) dB")
                                          .match(QString::fromUtf8(ffmpeg.readAllStandardError()));
    return m.hasMatch() ? m.captured(1).toDouble() : 1000;
}

// The options are appended to a fixed download command. A filled sameAs selects the byte
// comparison, and the two codec fields are then not read.
struct ModeCase {
    QStringList options;
    // Letter case counts, since the path is compared as text: the kept files here end in MP4 and
    // WebM, the converted ones in lower case. It also names the case's folder, so two cases must
    // not share one.
    QString extension; // of the result
    QString sameAs;    // the site's file a kept download must equal byte for byte
    QString codecType; // else: the stream ffprobe must find ...
    QString codec;     // ... with this codec
};

} // namespace

TEST_F(CliTest, DownloadsInEachModeLikeTheWindow) {
    const QString title = DemoWatchTitle();
    // No options means the first quality, unconverted. A quality can be given by its full label or
    // by its number, and both forms appear here.
    const QList<ModeCase> cases = {
        {{}, "MP4", "clip.mp4", {}, {}},
        {{"--quality", "WebM 360p - WebM", "--video", "0"}, "WebM", "clip.webm", {}, {}},
        {{"--quality", "3", "--video", "2"}, "avi", {}, "video", "mpeg4"},
        {{"--quality", "mobile medium quality - 3gp", "--audio", "4"},
         "wav",
         {},
         "audio",
         "pcm_s16le"},
        {{"--audio", "8"}, "flac", {}, "audio", "flac"},
    };
    for (const ModeCase &c : cases) {
        // A folder each: the free name is decided with the quality's extension,
        // as in the window, so an earlier Title.MP4 would make this Title(1).flac.
        const QString folder = userDir() + "/" + c.extension;
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString expected = folder + "/" + title + "." + c.extension;
        const CliRun r = run(QStringList{"download", watchUrl(), "--to", folder} + c.options);
        const std::string what = c.options.join(' ').toStdString();
        ASSERT_EQ(r.exitCode, 0) << what << "\n" << r.err.constData();
        EXPECT_EQ(r.outText().toStdString(), (expected + "\n").toStdString()) << what;
        ASSERT_TRUE(QFileInfo::exists(expected)) << what;
        if (!c.sameAs.isEmpty()) {
            EXPECT_EQ(fileBytes(expected), fileBytes(mediaDir() + "/" + c.sameAs)) << what;
        } else {
            EXPECT_EQ(FirstStream(ProbeMedia(expected), c.codecType).value("codec_name").toString(),
                      c.codec)
                << what;
        }
        // Hidden files are counted as well, so a partial file left beside the result under a dot
        // name would fail the case.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1) << what;
    }
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}

TEST_F(CliTest, ProgressLinesNameTheStepsOfAConversion) {
    const CliRun r = run({"download", watchUrl(), "--to", userDir(), "--video", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QString err = r.errText();
    EXPECT_TRUE(err.contains("STATUS: Starting Download ...\n"));
    // The percentage is left open because it depends on how the transfer is cut up; the
    // conversion's closing 100% below is fixed.
    EXPECT_TRUE(err.contains(QRegularExpression("Step1/2 STATUS: [0-9]+% Downloading file...\n")));
    EXPECT_TRUE(err.contains("Step2/2 STATUS: 100% Converting Video Format...\n"))
        << err.toStdString();
}

TEST_F(CliTest, NormalizeBringsTheAudioToFullScale) {
    const CliRun plain = run({"download", watchUrl(), "--to", userDir(), "--audio", "2"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.constData();
    const QString quiet = plain.outText().trimmed();

    const CliRun r =
        run({"download", watchUrl(), "--to", userDir(), "--audio", "2", "--normalize", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o.value("status").toString(), "ok");
    EXPECT_EQ(o.value("quality").toInt(), 0);
    const QString loud = o.value("result").toString();
    // The same title and row a second time: the first file stays, the second gets (1).
    EXPECT_EQ(loud, userDir() + "/" + DemoWatchTitle() + "(1).mp3");
    // Normalizing adds a third step after download and conversion, so the total in the prefix
    // becomes 3.
    EXPECT_TRUE(r.errText().contains("Step3/3 STATUS: "));
    EXPECT_TRUE(r.errText().contains("% Normalizing audio..."));

    // Full scale is 0 dB. The plain result must peak below -6 dB, otherwise a clip that was loud
    // from the start would pass the next check without any normalizing.
    EXPECT_LT(maxVolume(quiet), -6.0);
    EXPECT_GT(maxVolume(loud), -1.0);
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}

TEST_F(CliTest, SettingsFolderIsTheDefaultAndAUsersFileIsNeverReplaced) {
    QFile cfg(configDir() + "/cfg.txt");
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    // The folder is stored with a trailing slash, yet the path expected below has a single one
    // before the title.
    cfg.write((userDir() + "/\r\n1\r\n3\r\n2\r\n0\r\n").toUtf8());
    cfg.close();
    // The extension is spelled exactly as the result's would be; only then do the names clash and
    // force the (1).
    const QString mine = userDir() + "/" + DemoWatchTitle() + ".MP4";
    QFile file(mine);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("mine");
    file.close();

    // The kind and rows of the settings file are the window's choices, not
    // defaults here: the job keeps the first quality as it is.
    const CliRun r = run({"download", watchUrl()});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.outText(), userDir() + "/" + DemoWatchTitle() + "(1).MP4\n");
    EXPECT_EQ(fileBytes(mine), "mine");
    EXPECT_EQ(fileBytes(r.outText().trimmed()), fileBytes(mediaDir() + "/clip.mp4"));
    // The run must leave the settings as they were, the rows it did not use included.
    EXPECT_EQ(fileBytes(configDir() + "/cfg.txt"),
              (userDir() + "/\r\n1\r\n3\r\n2\r\n0\r\n").toUtf8());
}

TEST_F(CliTest, UnknownQualityIsAUsageError) {
    // One number and one label that match no offered quality. Exit code 2 marks a usage error, as
    // against 1 for a job that failed.
    for (const char *quality : {"5", "Medium - WebM"}) {
        const CliRun r = run({"download", watchUrl(), "--to", userDir(), "--quality", quality});
        EXPECT_EQ(r.exitCode, 2) << r.err.constData();
        EXPECT_TRUE(r.errText().contains("0 \"720p - MP4\"")) << r.err.constData();
    }
    EXPECT_TRUE(userFiles().isEmpty());
}

// As a queued item takes it: a height the page lacks gives its nearest lower one.
TEST_F(CliTest, ALackingHeightTakesTheNearestLower) {
    const CliRun r = run({"download", watchUrl(), "--to", userDir(), "--quality", "1080p - MP4"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.errText().contains(
        "tavrix-cli: \"1080p - MP4\" is not offered here: \"720p - MP4\" is taken instead"))
        << r.err.constData();
    EXPECT_EQ(r.outText(), userDir() + "/" + DemoWatchTitle() + ".MP4\n");
    EXPECT_EQ(fileBytes(r.outText().trimmed()), fileBytes(mediaDir() + "/clip.mp4"));
}

TEST_F(CliTest, AFaultEndsWithExitOneAndLeavesNothing) {
    struct Fault {
        QString name;
        QString page;
        QStringList options;
        // The line break in the last case's text matters: without it, "STATUS: ERROR" would also
        // match "STATUS: ERROR DOWNLOADING." and a failed transfer would pass for a failed
        // conversion.
        QString status;
    };
    QFile junk(home.path() + "/junk.mp4");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // These bytes transfer normally but are no media file, so the fault arises only when ffmpeg
    // opens them.
    junk.write(QByteArray(200000, 'x'));
    junk.close();
    site.addFile("/media/junk.mp4", junk.fileName());
    const QList<Fault> faults = {
        {"empty body", variantPage("/empty", "&empty=1"), {}, "STATUS: ERROR DOWNLOADING."},
        {"empty body, audio",
         variantPage("/empty", "&empty=1"),
         {"--audio", "0"},
         "STATUS: ERROR DOWNLOADING."},
        {"ffmpeg cannot read the file",
         variantPage("/junk", "", "junk.mp4"),
         {"--video", "2"},
         "STATUS: ERROR\n"},
    };
    for (const Fault &f : faults) {
        const CliRun r = run(QStringList{"download", f.page, "--to", userDir()} + f.options);
        EXPECT_EQ(r.exitCode, 1) << f.name.toStdString() << "\n" << r.err.constData();
        EXPECT_TRUE(r.out.isEmpty()) << f.name.toStdString();
        EXPECT_TRUE(r.errText().contains(f.status)) << f.name.toStdString() << r.err.constData();
        // The leading line break proves that the message starts a line of its own and is not glued
        // to a progress line.
        EXPECT_TRUE(r.errText().contains("\ntavrix-cli: ")) << f.name.toStdString();
        EXPECT_TRUE(userFiles().isEmpty()) << f.name.toStdString();
        EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
    }
    // Uses the page that variantPage put under /empty above.
    const CliRun json =
        run({"download", site.baseUrl() + "/empty?v=x", "--to", userDir(), "--json"});
    const QJsonObject o = QJsonDocument::fromJson(json.out).object();
    EXPECT_EQ(o.value("status").toString(), "failed");
    // A missing key would read as undefined, for which isNull() is false, so the object must carry
    // result with an explicit null.
    EXPECT_TRUE(o.value("result").isNull());
    EXPECT_TRUE(o.value("error").toString().contains("empty body")) << json.out.constData();
}

// Resets every few kilobytes: each one is retried from the bytes on disk, the
// log says from where, and the file is the served one, byte for byte.
TEST_F(CliTest, ResetsAreResumedToTheExactBody) {
    const CliRun r = run({"download", variantPage("/resets", "&resetevery=40000"), "--to",
                          userDir(), "--connections", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(fileBytes(r.outText().trimmed()), fileBytes(mediaDir() + "/clip.mp4"));
    EXPECT_TRUE(r.errText().contains("tavrix-cli: Connection lost at ")) << r.err.constData();
    // 40000 bytes are shown as 40.0 kB, so the retry goes on from what the first stretch delivered
    // and not from zero.
    EXPECT_TRUE(r.errText().contains(": retrying from 40.0 kB in ")) << r.err.constData();
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}

TEST_F(CliTest, JobsStartedSideBySideTakeTurns) {
    const QString slow = variantPage("/slow", "&rate=20000");
    QProcess second;
    // Both jobs must share one private home, as two jobs of the same user would.
    second.setProcessEnvironment(programEnvironment());
    // The second job starts while the first one transfers.
    Options options;
    // This text on the first job's standard error shows that its transfer is under way; the slow
    // rate keeps it busy while the second one starts.
    options.trigger = "Downloading file...";
    options.onTrigger = [&](QProcess &) {
        second.start(TAVRIX_CLI, {"download", slow, "--to", userDir()});
    };
    const CliRun first = run({"download", slow, "--to", userDir()}, options);
    ASSERT_EQ(first.exitCode, 0) << first.err.constData();
    QEventLoop loop; // the site in this process must go on serving
    QObject::connect(&second, &QProcess::finished, &loop, &QEventLoop::quit);
    // Bounds the wait: if the time runs out, the loop ends with the process still running and the
    // state check below fails.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    // The second job may have ended while run() was still serving the first. Its finished signal
    // would then be gone, and the loop would sit until the timer fires.
    if (second.state() != QProcess::NotRunning)
        loop.exec();
    ASSERT_EQ(second.state(), QProcess::NotRunning);
    const QByteArray secondErr = second.readAllStandardError();
    EXPECT_EQ(second.exitCode(), 0) << secondErr.constData();
    EXPECT_TRUE(secondErr.contains("waiting for another Tavrix job")) << secondErr.constData();
    for (const QString &name : userFiles())
        EXPECT_EQ(fileBytes(userDir() + "/" + name), fileBytes(mediaDir() + "/clip.mp4"))
            << name.toStdString();
    // Both jobs have the same title and folder, so two files mean that the second took a free name
    // and did not overwrite the first.
    EXPECT_EQ(userFiles().size(), 2);
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}
