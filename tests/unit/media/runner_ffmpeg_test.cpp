/*
 * Runs real conversions through FfmpegRunner, one to its end and one cancelled in two ways. The
 * fixture makes the source clip once and gives each test its own output folder, reporter and
 * runner. The result comes back through finished(), while the reporter keeps the bar positions,
 * statuses and log lines sent on the way for checking afterwards. The same reporter also lets a
 * test act from inside a status update.
 */
#include "media/ffmpegcommand.h"
#include "media/ffmpegrunner.h"
#include "media/mediaprobe.h"
#include "probewait.h"
#include "runner_fixtures.h"
#include "testreporter.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Remembers every bar position, to see the climb as well as the end.
class RecordingReporter : public TestReporter {
public:
    QList<int> positions;
    // Called after the text is stored and before setStatus() returns, so a test can step in while
    // the runner is still inside its update. Empty unless a test sets it.
    std::function<void(const QString &)> onStatus;
    void setPosition(int value) override {
        positions << value;
        TestReporter::setPosition(value);
    }
    void setStatus(const QString &text) override {
        TestReporter::setStatus(text);
        if (onStatus)
            onStatus(text);
    }
};

class RealFfmpeg : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        clips = new QTemporaryDir;
        clip = clips->path() + "/tin.mp4";
        ASSERT_TRUE(MakeTestClip(clip, 4));
    }
    static void TearDownTestSuite() { delete clips; }

    void SetUp() override {
        output = work.path() + "/vou.avi";
        reporter.progress.setStepCount(2);
        reporter.progress.advance();
        reporter.progress.advance();
        // Follows the number in the status, which puts the percent sign there that both tests look
        // for.
        reporter.progress.setSuffix("% Converting Video Format...");
    }

    // A pointer, so that the folder lives from SetUpTestSuite to TearDownTestSuite; deleting it
    // removes the clip too.
    static inline QTemporaryDir *clips = nullptr;
    static inline QString clip;
    QTemporaryDir work;
    QString output; // the conversion's
    RecordingReporter reporter;
    // Declared after the reporter it is built with, and so destroyed before it.
    FfmpegRunner runner{reporter};
};

const QString kAvi = " -f avi -vcodec mpeg4 -qscale 4 -ac 2 -ar 44100 -ab 96k -acodec mp3 ";

} // namespace

TEST_F(RealFfmpeg, ConversionClimbsToTheMaximumAndArrivesUnderItsName) {
    const QString seconds = ProbeReport(reporter, clip).duration;
    ASSERT_EQ(seconds, "4");
    // Drops the probe's lines, so that the checks below see only the conversion's.
    reporter.logLines.clear();

    QSignalSpy ended(&runner, &FfmpegRunner::finished);
    runner.convert({clip, kAvi, output, {}, seconds.toInt()}, reporter.progress);
    ASSERT_TRUE(ended.wait(60000));

    const JobResult result = qvariant_cast<JobResult>(ended.at(0).at(0));
    ASSERT_EQ(result.status, JobResult::Status::Done);
    EXPECT_EQ(result.path, output);
    EXPECT_TRUE(
        reporter.logLines.contains(ConversionCommandText(runner.program(), clip, kAvi, output)));
    EXPECT_TRUE(reporter.logLines.contains("----------->Success !"));
    EXPECT_TRUE(reporter.logLines.filter(QRegularExpression("^Mitiempo:\\d+$")).size() > 0);
    ASSERT_FALSE(reporter.positions.isEmpty());
    EXPECT_EQ(reporter.positions.last(), 100);
    // Equal neighbours pass; only a step back fails.
    EXPECT_TRUE(std::is_sorted(reporter.positions.begin(), reporter.positions.end()));
    EXPECT_FALSE(
        reporter.statuses.filter(QRegularExpression("^STATUS: \\d+% Converting Video Format"))
            .isEmpty());

    // The probe reads the result back: an AVI with the converted streams.
    EXPECT_TRUE(ProbeReport(reporter, result.path).inputLine.startsWith("Input #0, avi"));
    EXPECT_TRUE(ProbeReport(reporter, result.path).videoLine.contains("Video: mpeg4"));
    EXPECT_TRUE(ProbeReport(reporter, result.path).audioLine.contains("Audio: mp3"));
}

TEST_F(RealFfmpeg, CancelLeavesNoChildAndNoFile) {
    // The realtime filter holds the conversion to the clip's own pace.
    const QString slow = " -vf realtime -f avi -vcodec mpeg4 -acodec mp3 ";
    // From inside the runner's own status update, and as an event of its own
    // as the Cancel button's click arrives.
    enum class Way { FromAStatusUpdate, AsAnEvent };
    // Both rounds share one runner and one output path, so the second also shows that a cancelled
    // runner can convert again.
    for (const Way way : {Way::FromAStatusUpdate, Way::AsAnEvent}) {
        SCOPED_TRACE(int(way));
        reporter.logLines.clear();
        reporter.onStatus = [&](const QString &text) {
            if (!text.contains('%'))
                return;
            reporter.onStatus = nullptr;
            if (way == Way::FromAStatusUpdate)
                runner.cancel();
            else
                QTimer::singleShot(0, &runner, &FfmpegRunner::cancel);
        };
        QSignalSpy ended(&runner, &FfmpegRunner::finished);
        runner.convert({clip, slow, output, {}, 4}, reporter.progress);
        // finished() may already have come inside convert(); a wait begun after that would see no
        // further signal and run out its 20 seconds.
        ASSERT_TRUE(!ended.isEmpty() || ended.wait(20000));

        EXPECT_EQ(ended.size(), 1);
        EXPECT_EQ(qvariant_cast<JobResult>(ended.at(0).at(0)).status, JobResult::Status::Cancelled);
        // Asked to end, and gone soon after.
        EXPECT_TRUE(WaitUntil([] { return ChildProcesses("ffmpeg").isEmpty(); }));
        EXPECT_FALSE(runner.running());
        EXPECT_FALSE(QFile::exists(output));
        EXPECT_FALSE(reporter.logLines.contains("----------->Success !"));
        // Cancelling is an end of its own, logged neither as success nor as failure.
        EXPECT_FALSE(reporter.logLines.contains("----------->FAILED !"));
    }
}
