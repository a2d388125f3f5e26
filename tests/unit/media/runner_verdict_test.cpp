#include "core/errors.h"
#include "media/ffmpegrunner.h"
#include "media/normalizer.h"
#include "runner_fixtures.h"
#include "testreporter.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>

namespace {

const QByteArray kProgress = "frame=   25 fps=0.0 q=-1.0 size=      12kB time=00:00:05.00 "
                             "bitrate= 19.7kbits/s speed=10x    \r";
const QByteArray kSummary = "\nvideo:53kB audio:36kB subtitle:0kB other streams:0kB global "
                            "headers:0kB muxing overhead: 16.133482%\n";

JobResult endOf(const QSignalSpy &ended) {
    return ended.isEmpty() ? JobResult{} : qvariant_cast<JobResult>(ended.at(0).at(0));
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A front end that lets a test act when a status appears.
class HookedReporter : public TestReporter {
public:
    std::function<void(const QString &)> onStatus;
    void setStatus(const QString &text) override {
        TestReporter::setStatus(text);
        if (onStatus)
            onStatus(text);
    }
};

// One job of the runner against the stand-in, set up as a pipeline would.
class RunnerJob : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work.isValid());
        input = work.path() + "/tin.MP4";
        QFile in(input);
        ASSERT_TRUE(in.open(QIODevice::WriteOnly));
        output = work.path() + "/vou.avi";
        reporter.progress.setStepCount(2);
        reporter.progress.advance();
        reporter.progress.advance();
        reporter.progress.setSuffix("% Converting Video Format...");
        runner.setProgram(standIn.program());
        standIn.setExitCode(0);
    }

    // Starts a run and waits for its end; the spy holds its result.
    void run(QSignalSpy &ended, const QString &options = " -f avi -vcodec mpeg4 ") {
        runner.convert({input, options, output, {}, duration}, reporter.progress);
        ASSERT_TRUE(!ended.isEmpty() || ended.wait(10000));
        EXPECT_EQ(ended.size(), 1);
        EXPECT_FALSE(runner.running());
    }

    // The log lines after the seven lines of the start.
    QStringList outputLog() const { return reporter.logLines.mid(7); }

    StandIn standIn;
    QTemporaryDir work;
    QString input;
    QString output;       // the conversion's
    qint32 duration = 10; // the input's, as the probe read it
    HookedReporter reporter;
    FfmpegRunner runner{reporter};
};

} // namespace

TEST_F(RunnerJob, VerdictNeedsTheMarkerAndANormalExitWithStatusZero) {
    // ffmpeg prints its summary, marker included, also when it then fails.
    const QByteArray fullDisk = kProgress + kSummary +
                                "Error closing file vou.avi: No space left on device\n"
                                "Conversion failed!\n";
    struct Case {
        const char *name;
        QByteArray output;
        int exitCode;
        QByteArray signal;
        bool success;
        QString cause; // the log line after the verdict
    } cases[] = {
        {"marker, error exit",
         fullDisk,
         1,
         {},
         false,
         "ffmpeg failed with exit code 1: Error closing file vou.avi: No space left on device"},
        {"marker, killed", kProgress + kSummary, 0, "KILL", false,
         "ffmpeg ended abnormally (crashed or killed)"},
        {"no marker, normal exit",
         kProgress + "\nConversion failed!\n",
         0,
         {},
         false,
         "ffmpeg did not report a complete output"},
        {"marker, normal exit", kProgress + kSummary, 0, {}, true, {}},
        // More than 2000 bytes after the marker empty it out of the tail.
        {"marker then long output",
         kProgress + kSummary + QByteArray(3000, '.') + "\n",
         0,
         {},
         true,
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reporter.logLines.clear();
        reporter.statuses.clear();
        standIn.setOutput(c.output);
        standIn.setExitCode(c.exitCode);
        standIn.setSignal(c.signal);
        QSignalSpy ended(&runner, &FfmpegRunner::finished);
        QSignalSpy verdict(&runner, &FfmpegRunner::converted);
        run(ended);

        const JobResult result = endOf(ended);
        EXPECT_EQ(result.status, c.success ? JobResult::Status::Done : JobResult::Status::Failed);
        EXPECT_EQ(reporter.logLines.contains("----------->Success !"), c.success);
        EXPECT_EQ(reporter.logLines.contains("----------->FAILED !"), !c.success);
        ASSERT_EQ(verdict.size(), 1);
        EXPECT_EQ(verdict.at(0).at(0).toBool(), c.success);
        // The end is the result alone: the front end is neither reset nor told an error.
        EXPECT_FALSE(reporter.statuses.contains("STATUS: ERROR"));
        if (c.success) {
            EXPECT_EQ(result.path, output);
            EXPECT_EQ(readFile(output), "converted");
        } else {
            EXPECT_TRUE(result.path.isEmpty());
            EXPECT_EQ(result.kind, CauseKind::Conversion);
            EXPECT_EQ(result.cause, c.cause);
            EXPECT_TRUE(QFile::exists(output)); // stays under its temporary name
            EXPECT_EQ(reporter.logLines.last(), c.cause);
        }
    }
}

TEST_F(RunnerJob, OutputIsMadeAfreshNeverThroughALink) {
    // A link planted under the output's name: ffmpeg must not write through it.
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.path() + "/victim";
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("keep");
    v.close();
    ASSERT_TRUE(QFile::link(victim, output));
    standIn.setOutput(kSummary);
    QSignalSpy ended(&runner, &FfmpegRunner::finished);
    run(ended);
    EXPECT_EQ(endOf(ended).status, JobResult::Status::Done);
    EXPECT_EQ(readFile(victim), "keep");
    EXPECT_EQ(readFile(output), "converted");
    EXPECT_FALSE(QFileInfo(output).isSymLink());
}

TEST_F(RunnerJob, LogsTheCommandProgressAndVerdict) {
    standIn.setOutput(kProgress + kSummary);
    QSignalSpy ended(&runner, &FfmpegRunner::finished);
    run(ended, " -f avi  -vcodec mpeg4 ");

    const QString quotedProgram = '"' + standIn.program() + '"';
    const QString rule = "-----------------------------";
    EXPECT_EQ(reporter.logLines.mid(0, 7),
              QStringList({rule, "Comando a ejecutar: ---------", rule,
                           quotedProgram + " -y -i \"" + input + "\"  -f avi  -vcodec mpeg4 \"" +
                               output + '"',
                           rule, "Comando ejecutado : ---------", rule}));
    EXPECT_TRUE(outputLog().contains("Mitiempo:5"));
    EXPECT_TRUE(reporter.statuses.contains("STATUS: 50% Converting Video Format..."));
    EXPECT_EQ(runner.progressSeconds(), 5);
    EXPECT_EQ(reporter.pos, 100); // a run that reported progress ends at the maximum
}

TEST_F(RunnerJob, PathsAreSingleArgumentsAndNeverReachAShell) {
    const QString odd = work.path() + "/a b \"c\" $(touch pwned) ;x.MP4";
    QFile(input).rename(odd);
    input = odd;
    output = work.path() + "/v o u's.avi";
    standIn.setOutput(kSummary);
    QSignalSpy ended(&runner, &FfmpegRunner::finished);
    run(ended, " -f avi -vcodec mpeg4  -strict experimental ");

    EXPECT_EQ(standIn.arguments(), QStringList({"-y", "-i", odd, "-f", "avi", "-vcodec", "mpeg4",
                                                "-strict", "experimental", output}));
    EXPECT_FALSE(QFile::exists("pwned"));
    EXPECT_FALSE(QFile::exists(work.path() + "/pwned"));
    EXPECT_EQ(endOf(ended).status, JobResult::Status::Done);
}

TEST_F(RunnerJob, ShortChunksAreLoggedEmptyAndNotParsed) {
    for (const int size : {55, 56}) {
        SCOPED_TRACE(size);
        reporter.logLines.clear();
        // A progress line padded to the size: parsed only when logged.
        const QByteArray chunk = QByteArray("time=00:00:05.00 ").leftJustified(size, 'x');
        standIn.setOutput(chunk);
        QSignalSpy ended(&runner, &FfmpegRunner::finished);
        run(ended);
        ASSERT_GE(outputLog().size(), 2);
        if (size == 55) {
            EXPECT_EQ(outputLog().at(0), QString());
            EXPECT_EQ(outputLog().at(1), "----------->FAILED !");
        } else {
            EXPECT_EQ(outputLog().at(0), QString::fromUtf8(chunk));
            EXPECT_EQ(outputLog().at(1), "Mitiempo:5");
        }
    }
}

TEST_F(RunnerJob, UnknownSourceLengthShowsTheMaximum) {
    duration = 0;
    standIn.setOutput(kProgress + kSummary);
    QSignalSpy ended(&runner, &FfmpegRunner::finished);
    run(ended);
    EXPECT_EQ(runner.duration(), 1);
    EXPECT_TRUE(reporter.statuses.contains("STATUS: 100% Converting Video Format..."));
}

TEST(RunnerEvents, TheEndIsHandledOnce) {
    StandIn standIn;
    QTemporaryDir work;
    TestReporter reporter;
    FfmpegRunner runner(reporter);
    runner.setProgram(standIn.program());
    standIn.setOutput(kProgress + QByteArray(3000, '.') + kProgress + kSummary);

    QSignalSpy ended(&runner, &FfmpegRunner::finished);
    runner.convert({work.path() + "/in.mp4", " -f avi ", work.path() + "/vou.avi", {}, 10},
                   reporter.progress);
    ASSERT_TRUE(ended.wait(10000));
    QTest::qWait(300); // a second end would come now
    EXPECT_EQ(ended.size(), 1);
    EXPECT_EQ(reporter.logLines.count("----------->Success !"), 1);
}

TEST_F(RunnerJob, MissingProgramIsAnErrorThatNamesIt) {
    for (const QString &program : {QString("/nonexistent/ffmpeg"), QString()}) {
        reporter.logLines.clear();
        runner.setProgram(program);
        EXPECT_THROW(runner.convert({input, " -f avi ", output}, reporter.progress), JobError);
        EXPECT_FALSE(runner.running());
        ASSERT_FALSE(reporter.logLines.isEmpty());
        EXPECT_TRUE(reporter.logLines.last().startsWith("Cannot start ffmpeg"));
        EXPECT_TRUE(reporter.logLines.last().contains(program.isEmpty() ? "PATH" : program));
    }
}

TEST_F(RunnerJob, NoSecondChildWhileOneRuns) {
    standIn.stayRunning(30);
    QSignalSpy ended(&runner, &FfmpegRunner::finished);
    runner.convert({input, " -f avi ", output}, reporter.progress);
    ASSERT_TRUE(WaitUntil([] { return ChildProcesses("sleep").size() == 1; }));

    // A run still being followed is not replaced.
    EXPECT_THROW(runner.convert({input, " -f avi ", output}, reporter.progress), JobError);
    EXPECT_EQ(ChildProcesses("sleep").size(), 1);

    // Once cancelled (as the error handler does), the next run starts.
    runner.cancel();
    // Asked to end, and gone soon after.
    EXPECT_TRUE(WaitUntil([] { return ChildProcesses("sleep").isEmpty(); }));
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(endOf(ended).status, JobResult::Status::Cancelled);
    standIn.endNormally();
    standIn.setOutput(kSummary);
    runner.convert({input, " -f avi ", output}, reporter.progress);
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(qvariant_cast<JobResult>(ended.at(1).at(0)).status, JobResult::Status::Done);
}

TEST_F(RunnerJob, CancelEndsTheChildAndRemovesItsOutput) {
    standIn.stayRunning(30);
    QSignalSpy ended(&runner, &FfmpegRunner::finished);
    runner.convert({input, " -f avi ", output}, reporter.progress);
    QFile partial(output);
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly)); // what ffmpeg has written so far
    partial.close();
    ASSERT_TRUE(WaitUntil([] { return ChildProcesses("sleep").size() == 1; }));

    runner.cancel();
    // Asked to end, and gone soon after.
    EXPECT_TRUE(WaitUntil([] { return ChildProcesses("sleep").isEmpty(); }));
    EXPECT_FALSE(runner.running());
    EXPECT_FALSE(QFile::exists(output));
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(endOf(ended).status, JobResult::Status::Cancelled);
    EXPECT_FALSE(reporter.logLines.contains("----------->FAILED !"));
}

TEST_F(RunnerJob, DestroyedRunnerLeavesNoChildBehind) {
    standIn.stayRunning(30);
    auto closing = std::make_unique<FfmpegRunner>(reporter);
    closing->setProgram(standIn.program());
    closing->convert({input, " -f avi ", output}, reporter.progress);
    QFile partial(output);
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.close();
    ASSERT_TRUE(WaitUntil([] { return ChildProcesses("sleep").size() == 1; }));

    closing.reset(); // the window closes
    // Asked to end, and gone soon after.
    EXPECT_TRUE(WaitUntil([] { return ChildProcesses("sleep").isEmpty(); }));
    EXPECT_FALSE(QFile::exists(output));
}
