/*
 * Checks the media probe against a real ffmpeg describing a generated WAV, against canned text
 * given straight to ReadMediaReport, and against a program that is missing, hangs, crashes or is
 * cancelled. Whole runs go through ProbeReport, which waits for finished() and parses the bytes in
 * its second argument. The cancel test drives MediaProbe itself, since it has to act between
 * start() and the end. Log lines pile up in each test's reporter and are checked along with the
 * report.
 */
#include "core/errors.h"
#include "media/mediaprobe.h"
#include "probewait.h"
#include "runner_fixtures.h"
#include "testreporter.h"

#include <QElapsedTimer>

TEST(Probe, RealReportOfAGeneratedClip) {
    QTemporaryDir dir;
    const QString wav = dir.path() + "/tone.wav";
    // Just under a minute, so the two ways of reading differ: cutting gives 59, rounding would
    // give 60.
    ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "sine=duration=59.99", "-c:a", "pcm_s16le", wav}));

    TestReporter reporter;
    const MediaReport report = ProbeReport(reporter, wav);
    EXPECT_EQ(report.duration, "59"); // hundredths dropped, not rounded
    EXPECT_EQ(report.seconds, 59);
    EXPECT_EQ(reporter.logLines.first(), "------BUSCO DURACION-----");
    EXPECT_EQ(reporter.logLines.last(), "   Duracion : 59-----");
    // Has to stand before the probes below: they log into the same reporter, and the line would
    // then be there more than once.
    EXPECT_TRUE(reporter.logLines.filter("Duration: 00:00:59.99").size() == 1);

    EXPECT_TRUE(ProbeReport(reporter, wav).inputLine.startsWith("Input #0, wav, from"));
    EXPECT_EQ(ProbeReport(reporter, wav).videoLine, "error");
    EXPECT_TRUE(ProbeReport(reporter, wav).audioLine.startsWith("Stream #0:0: Audio: pcm_s16le"));
}

TEST(Probe, CannedReports) {
    // The CRLF line ends and the indents must not reach the expected pieces. 3 * 60 + 25 makes the
    // 205 seconds, the .04 dropped.
    const QByteArray twoVideos =
        "Input #0, matroska,webm, from 'tin.webm':\r\n"
        "  Duration: 00:03:25.04, start: 0.000000, bitrate: 128 kb/s\r\n"
        "  Stream #0:0: Video: vp9 (Profile 0), yuv420p, 640x360\r\n"
        "  Stream #0:1: Video: h264, yuv420p, 1280x720\r\n"
        "  Stream #0:2(eng): Audio: opus, 48000 Hz, stereo, fltp (default)\r\n"
        "At least one output file must be specified\r\n";
    struct Case {
        const char *name;
        QByteArray report;
        QString MediaReport::*piece;
        const char *result;
        qint32 duration; // the seconds read; 42 for none
    } cases[] = {
        {"input line", twoVideos, &MediaReport::inputLine,
         "Input #0, matroska,webm, from 'tin.webm':", 205},
        {"duration", twoVideos, &MediaReport::duration, "205", 205},
        {"last video line", twoVideos, &MediaReport::videoLine,
         "Stream #0:1: Video: h264, yuv420p, 1280x720", 205},
        {"audio line", twoVideos, &MediaReport::audioLine,
         "Stream #0:2(eng): Audio: opus, 48000 Hz, stereo, fltp "
         "(default)",
         205},
        {"longest readable", "  Duration: 99:59:59.99, start: 0.0\n", &MediaReport::duration,
         "359999", 359999},
        {"not available", "  Duration: N/A, bitrate: N/A\n", &MediaReport::duration, "0", 0},
        {"no markers: input", "tin.mp4: No such file or directory\n", &MediaReport::inputLine,
         "error", 42},
        {"no markers: duration", "tin.mp4: No such file or directory\n", &MediaReport::duration,
         "1000", 42},
        {"no markers: video", "tin.mp4: No such file or directory\n", &MediaReport::videoLine,
         "error", 42},
        {"no markers: audio", "", &MediaReport::audioLine, "error", 42},
        {"case-sensitive", "  duration: 00:00:10.00\n", &MediaReport::duration, "1000", 42},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestReporter reporter;
        const MediaReport report = ReadMediaReport(reporter, c.report);
        EXPECT_EQ(report.*c.piece, QString(c.result));
        // No value and a value of 0 are different results: N/A reads as 0 seconds, while a report
        // without the marker leaves seconds empty and its duration text at 1000.
        EXPECT_EQ(report.seconds.value_or(42), c.duration);
        EXPECT_EQ(reporter.logLines.filter("   Duracion : ").size(), c.duration == 42 ? 0 : 1);
    }
}

TEST(Probe, MissingProgramIsAnErrorThatNamesIt) {
    TestReporter reporter;
    // The log is read after the throw, so the line with the program's path has to be written
    // before the exception leaves ProbeReport.
    EXPECT_THROW(ProbeReport(reporter, "/tmp/none.mp4", "/nonexistent/ffmpeg").duration, JobError);
    ASSERT_FALSE(reporter.logLines.isEmpty());
    EXPECT_TRUE(reporter.logLines.last().contains("/nonexistent/ffmpeg"));
}

TEST(Probe, StuckFfmpegIsEndedInTime) {
    StandIn standIn;
    standIn.setOutput("Input #0, mov,mp4, from 'tin.mp4':\n"
                      "  Duration: 00:00:12.50, start: 0.000000\n");
    standIn.stayRunning(60);
    TestReporter reporter;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(ProbeReport(reporter, "/tmp/tin.mp4", standIn.program(), 500).duration, "12");
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(ChildProcesses("sleep").isEmpty());
    EXPECT_TRUE(reporter.logLines.contains(
        "ffmpeg did not finish describing the file in time: /tmp/tin.mp4"));
}

TEST(Probe, ACrashedDescriptionIsNotTrusted) {
    StandIn standIn;
    const QByteArray report = "Input #0, mov,mp4, from 'tin.mp4':\n"
                              "  Duration: 00:00:12.50, start: 0.000000\n";
    standIn.setOutput(report);
    standIn.setExitCode(1); // ffmpeg's usual end of a description: no output file
    TestReporter reporter;
    EXPECT_EQ(ProbeReport(reporter, "/tmp/tin.mp4", standIn.program()).duration, "12");
    // Output and exit code stay as prepared above; the signal alone turns the same text into 1000,
    // the result of a report without a duration.
    standIn.setSignal("SEGV");
    EXPECT_EQ(ProbeReport(reporter, "/tmp/tin.mp4", standIn.program()).duration, "1000");
    EXPECT_TRUE(reporter.logLines.contains(
        "ffmpeg ended abnormally (crashed or killed) while describing the file: /tmp/tin.mp4"));
}

// Cancel ends the child at once; nothing of its report is read.
TEST(Probe, CancelEndsTheChildAndReadsNothing) {
    StandIn standIn;
    standIn.setOutput("Input #0, mov,mp4, from 'tin.mp4':\n"
                      "  Duration: 00:00:12.50, start: 0.000000\n");
    standIn.stayRunning(60);
    TestReporter reporter;
    MediaProbe probe(reporter);
    probe.setProgram(standIn.program());
    QSignalSpy ended(&probe, &MediaProbe::finished);
    probe.start("/tmp/tin.mp4");
    probe.cancel();
    // The wait counts only a signal emitted while it runs, so finished() has to come from the
    // event loop and not from within cancel().
    ASSERT_TRUE(ended.wait(10000));
    // Gives a second finished() the chance to arrive before the count.
    QCoreApplication::processEvents();
    ASSERT_EQ(ended.size(), 1);
    EXPECT_TRUE(ended.first().at(0).toBool());
    EXPECT_TRUE(ended.first().at(1).toByteArray().isEmpty());
    EXPECT_TRUE(reporter.logLines.isEmpty()) << reporter.logLines.join("\n").toStdString();
    EXPECT_TRUE(ChildProcesses("sleep").isEmpty());
}
