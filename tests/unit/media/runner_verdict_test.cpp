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
        JobState &job = reporter.state;
        job.convertedFile = work.path() + "/vou.avi";
        job.finalFile = target.path() + "/My clip.avi";
        job.statusSuffix = "% Converting Video Format...";
        job.step = job.stepCount = 2;
        job.duration = 10;
        runner.setProgram(standIn.program());
        standIn.setExitCode(0);
    }

    // Starts a run and waits for its end; the spy holds its result.
    void run(QSignalSpy &ended, const QString &options = " -f avi -vcodec mpeg4 ") {
        runner.convert(input, options, reporter.state.convertedFile);
        ASSERT_TRUE(!ended.isEmpty() || ended.wait(10000));
        EXPECT_EQ(ended.size(), 1);
        EXPECT_FALSE(runner.running());
    }

    // The log lines after the seven lines of the start.
    QStringList outputLog() const { return reporter.logLines.mid(7); }

    StandIn standIn;
    QTemporaryDir work, target;
    QString input;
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
        QFile::remove(reporter.state.finalFile);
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
            EXPECT_EQ(result.path, reporter.state.finalFile);
            EXPECT_EQ(readFile(reporter.state.finalFile), "converted");
            EXPECT_FALSE(QFile::exists(reporter.state.convertedFile));
        } else {
            EXPECT_TRUE(result.path.isEmpty());
            EXPECT_EQ(result.kind, CauseKind::Conversion);
            EXPECT_EQ(result.error, c.cause);
            EXPECT_FALSE(QFile::exists(reporter.state.finalFile));
            EXPECT_TRUE(
                QFile::exists(reporter.state.convertedFile)); // stays under its temporary name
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
    ASSERT_TRUE(QFile::link(victim, reporter.state.convertedFile));
    standIn.setOutput(kSummary);
    QSignalSpy ended(&runner, &FfmpegRunner::finished);
    run(ended);
    EXPECT_EQ(endOf(ended).status, JobResult::Status::Done);
    EXPECT_EQ(readFile(victim), "keep");
    EXPECT_EQ(readFile(reporter.state.finalFile), "converted");
    EXPECT_FALSE(QFileInfo(reporter.state.finalFile).isSymLink());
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
                               reporter.state.convertedFile + '"',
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
    reporter.state.convertedFile = work.path() + "/v o u's.avi";
    standIn.setOutput(kSummary);
    QSignalSpy ended(&runner, &FfmpegRunner::finished);
    run(ended, " -f avi -vcodec mpeg4  -strict experimental ");

    EXPECT_EQ(standIn.arguments(),
              QStringList({"-y", "-i", odd, "-f", "avi", "-vcodec", "mpeg4", "-strict",
                           "experimental", reporter.state.convertedFile}));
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
    reporter.state.duration = 0;
    standIn.setOutput(kProgress + kSummary);
    QSignalSpy ended(&runner, &FfmpegRunner::finished);
    run(ended);
    EXPECT_EQ(reporter.state.duration, 1);
    EXPECT_TRUE(reporter.statuses.contains("STATUS: 100% Converting Video Format..."));
}

TEST_F(RunnerJob, MoveToAnOccupiedNameKeepsTheUsersFile) {
    QFile user(reporter.state.finalFile);
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write("mine");
    user.close();
    standIn.setOutput(kSummary);
    QSignalSpy ended(&runner, &FfmpegRunner::finished);
    run(ended);
    EXPECT_EQ(readFile(reporter.state.finalFile), "mine");
    EXPECT_EQ(endOf(ended).path, target.path() + "/My clip(1).avi");
    EXPECT_EQ(readFile(target.path() + "/My clip(1).avi"), "converted");
}

// A converted file whose folder has gone is not thrown away: it is kept in
// the default download folder, and the result says why and where.
TEST_F(RunnerJob, AFailedMoveKeepsTheFileInTheDefaultFolder) {
    const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", (work.path() + "/home").toUtf8());
    qputenv("XDG_CONFIG_HOME", (work.path() + "/home/.config").toUtf8());
    reporter.state.finalFile = target.path() + "/missing folder/My clip.avi";
    standIn.setOutput(kSummary);
    QSignalSpy ended(&runner, &FfmpegRunner::finished);
    run(ended);
    const JobResult result = endOf(ended);
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", config);
    EXPECT_EQ(result.status, JobResult::Status::Done);
    EXPECT_EQ(result.path, work.path() + "/home/Downloads/My clip.avi");
    EXPECT_TRUE(QFile::exists(result.path));
    EXPECT_TRUE(result.error.contains("No such file or directory")) << result.error.toStdString();
    EXPECT_TRUE(result.error.endsWith("kept as " + result.path)) << result.error.toStdString();
}

// The run hands ffmpeg's MP3 to the normaliser and moves what it made; a
// failed or cancelled normalisation leaves nothing in the user's folder.
TEST_F(RunnerJob, NormalizerHandOff) {
    const QString tone = work.path() + "/tone.mp3";
    ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-ac", "2",
                           "-acodec", "mp3", tone}));
    enum class Outcome { Normalized, LameMissing, Undecodable, Cancelled };
    for (const Outcome outcome :
         {Outcome::Normalized, Outcome::LameMissing, Outcome::Undecodable, Outcome::Cancelled}) {
        SCOPED_TRACE(int(outcome));
        reporter.statuses.clear();
        reporter.logLines.clear();
        reporter.state.normalize = true;
        reporter.state.step = 2;
        reporter.state.stepCount = 3;
        reporter.state.convertedFile = work.path() + "/aou.mp3";
        reporter.state.normalizedFile = work.path() + "/aoun.mp3";
        reporter.state.finalFile = target.path() + "/song.mp3";
        standIn.produce(outcome == Outcome::Undecodable ? QString() : tone);
        Normalizer normalizer(reporter);
        normalizer.setLameProgram(outcome == Outcome::LameMissing ? QString() : "lame");
        runner.setNormalizer(&normalizer);
        QSignalSpy normalised(&normalizer, &Normalizer::finished);
        reporter.onStatus = [&](const QString &text) {
            if (outcome == Outcome::Cancelled && text == "STATUS: Normalizando")
                QTimer::singleShot(0, &runner, &FfmpegRunner::cancel);
        };
        standIn.setOutput(kSummary);
        QSignalSpy ended(&runner, &FfmpegRunner::finished);
        run(ended);
        reporter.onStatus = nullptr;

        EXPECT_EQ(normalised.size(), 1);
        EXPECT_FALSE(normalizer.running());
        const JobResult result = endOf(ended);
        EXPECT_EQ(result.status == JobResult::Status::Done, outcome == Outcome::Normalized);
        EXPECT_TRUE(ChildProcesses("lame").isEmpty());
        EXPECT_FALSE(QFile::exists(reporter.state.normalizedFile));
        if (outcome == Outcome::Normalized) {
            EXPECT_EQ(result.path, reporter.state.finalFile);
            EXPECT_GT(QFileInfo(reporter.state.finalFile).size(), 10000);
        } else {
            EXPECT_FALSE(QFile::exists(reporter.state.finalFile));
        }
        if (outcome == Outcome::LameMissing || outcome == Outcome::Undecodable) {
            EXPECT_EQ(result.status, JobResult::Status::Failed);
            EXPECT_EQ(result.kind, CauseKind::Conversion);
            EXPECT_TRUE(result.error.startsWith("Normalizing audio failed: "));
            EXPECT_EQ(reporter.logLines.last(), result.error);
        }
        if (outcome == Outcome::Cancelled) {
            // Ended by cancel(): no error, no verdict.
            EXPECT_EQ(result.status, JobResult::Status::Cancelled);
            EXPECT_TRUE(reporter.logLines.filter("failed").isEmpty());
        }
        QFile::remove(reporter.state.finalFile);
    }
}

TEST(RunnerEvents, TheEndIsHandledOnce) {
    StandIn standIn;
    QTemporaryDir work;
    TestReporter reporter;
    reporter.state.convertedFile = work.path() + "/vou.avi";
    reporter.state.finalFile = work.path() + "/final.avi";
    reporter.state.duration = 10;
    FfmpegRunner runner(reporter);
    runner.setProgram(standIn.program());
    standIn.setOutput(kProgress + QByteArray(3000, '.') + kProgress + kSummary);

    QSignalSpy ended(&runner, &FfmpegRunner::finished);
    runner.convert(work.path() + "/in.mp4", " -f avi ", reporter.state.convertedFile);
    ASSERT_TRUE(ended.wait(10000));
    QTest::qWait(300); // a second end would come now
    EXPECT_EQ(ended.size(), 1);
    EXPECT_EQ(reporter.logLines.count("----------->Success !"), 1);
}

TEST_F(RunnerJob, MissingProgramIsAnErrorThatNamesIt) {
    for (const QString &program : {QString("/nonexistent/ffmpeg"), QString()}) {
        reporter.logLines.clear();
        runner.setProgram(program);
        EXPECT_THROW(runner.convert(input, " -f avi ", reporter.state.convertedFile), JobError);
        EXPECT_FALSE(runner.running());
        ASSERT_FALSE(reporter.logLines.isEmpty());
        EXPECT_TRUE(reporter.logLines.last().startsWith("Cannot start ffmpeg"));
        EXPECT_TRUE(reporter.logLines.last().contains(program.isEmpty() ? "PATH" : program));
    }
}

TEST_F(RunnerJob, NoSecondChildWhileOneRuns) {
    standIn.stayRunning(30);
    QSignalSpy ended(&runner, &FfmpegRunner::finished);
    runner.convert(input, " -f avi ", reporter.state.convertedFile);
    ASSERT_TRUE(WaitUntil([] { return ChildProcesses("sleep").size() == 1; }));

    // A run still being followed is not replaced.
    EXPECT_THROW(runner.convert(input, " -f avi ", reporter.state.convertedFile), JobError);
    EXPECT_EQ(ChildProcesses("sleep").size(), 1);

    // Once cancelled (as the error handler does), the next run starts.
    runner.cancel();
    // Asked to end, and gone soon after.
    EXPECT_TRUE(WaitUntil([] { return ChildProcesses("sleep").isEmpty(); }));
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(endOf(ended).status, JobResult::Status::Cancelled);
    standIn.endNormally();
    standIn.setOutput(kSummary);
    runner.convert(input, " -f avi ", reporter.state.convertedFile);
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(qvariant_cast<JobResult>(ended.at(1).at(0)).status, JobResult::Status::Done);
}

TEST_F(RunnerJob, CancelEndsTheChildAndRemovesItsOutput) {
    standIn.stayRunning(30);
    QSignalSpy ended(&runner, &FfmpegRunner::finished);
    runner.convert(input, " -f avi ", reporter.state.convertedFile);
    QFile partial(reporter.state.convertedFile);
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly)); // what ffmpeg has written so far
    partial.close();
    ASSERT_TRUE(WaitUntil([] { return ChildProcesses("sleep").size() == 1; }));

    runner.cancel();
    // Asked to end, and gone soon after.
    EXPECT_TRUE(WaitUntil([] { return ChildProcesses("sleep").isEmpty(); }));
    EXPECT_FALSE(runner.running());
    EXPECT_FALSE(QFile::exists(reporter.state.convertedFile));
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(endOf(ended).status, JobResult::Status::Cancelled);
    EXPECT_FALSE(reporter.logLines.contains("----------->FAILED !"));
}

TEST_F(RunnerJob, DestroyedRunnerLeavesNoChildBehind) {
    standIn.stayRunning(30);
    auto closing = std::make_unique<FfmpegRunner>(reporter);
    closing->setProgram(standIn.program());
    closing->convert(input, " -f avi ", reporter.state.convertedFile);
    QFile partial(reporter.state.convertedFile);
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.close();
    ASSERT_TRUE(WaitUntil([] { return ChildProcesses("sleep").size() == 1; }));

    closing.reset(); // the window closes
    // Asked to end, and gone soon after.
    EXPECT_TRUE(WaitUntil([] { return ChildProcesses("sleep").isEmpty(); }));
    EXPECT_FALSE(QFile::exists(reporter.state.convertedFile));
}
