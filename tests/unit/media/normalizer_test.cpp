#include "audiometer.h"
#include "media/normalizer.h"
#include "normalizerwait.h"
#include "runner_fixtures.h"
#include "testreporter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs a media tool to its end and returns what it printed (both channels).
QByteArray runTool(const QString &program, const QStringList &args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    process.waitForFinished(120000);
    return process.readAll();
}

// A stereo tone at -12 dBFS (amplitude 0.251), as the converter of the audio
// rows would write it (44100 Hz, 2 channels) with the given codec options.
void makeTone(const QString &path, const QStringList &codec, int seconds = 3) {
    QStringList args{
        "-hide_banner",
        "-nostats",
        "-y",
        "-f",
        "lavfi",
        "-i",
        QStringLiteral("aevalsrc=0.251*sin(2*PI*440*t)|0.251*sin(2*PI*660*t):s=44100:d=") +
            QString::number(seconds),
        "-ar",
        "44100",
        "-ac",
        "2"};
    runTool("ffmpeg", args + codec + QStringList{path});
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
}

QString probe(const QString &path, const QString &entries) {
    return QString::fromUtf8(runTool("ffprobe", {"-v", "error", "-show_entries", entries, "-of",
                                                 "default=nw=1:nk=1", path}))
        .trimmed();
}

double maxVolumeDb(const QString &path) {
    const QString out =
        QString::fromUtf8(runTool("ffmpeg", {"-hide_banner", "-nostats", "-i", path, "-af",
                                             "volumedetect", "-f", "null", "-"}));
    const auto match = QRegularExpression("max_volume: (-?[0-9.]+) dB").match(out);
    return match.hasMatch() ? match.captured(1).toDouble() : -1000.0;
}

// The largest sample magnitude, decoded independently by ffmpeg.
int maxAbsSample(const QString &path) {
    const QByteArray raw =
        runTool("ffmpeg", {"-v", "error", "-i", path, "-f", "s16le", "-acodec", "pcm_s16le", "-"});
    const auto *samples = reinterpret_cast<const qint16 *>(raw.constData());
    int peak = 0;
    for (qsizetype i = 0; i < raw.size() / 2; ++i)
        peak = qMax(peak, std::abs(int(samples[i])));
    return peak;
}

// A front end that notes every call reaching it off the GUI thread: the
// widgets behind a Reporter may only be touched there.
class GuiThreadReporter : public TestReporter {
public:
    int offThread = 0;
    std::function<void(const QString &)> onStatus;

    void setStatus(const QString &text) override {
        note();
        TestReporter::setStatus(text);
        if (onStatus)
            onStatus(text);
    }
    void setPosition(int value) override {
        note();
        TestReporter::setPosition(value);
    }
    void log(const QString &line) override {
        note();
        TestReporter::log(line);
    }

private:
    void note() {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++offThread;
    }
};

// The job as the audio pipeline hands it over: step 3 of 3 follows, the
// converter wrote aou.<ext> in the temporary folder.
class NormalizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AtStep(reporter.progress, 2, 3);
    }
    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
    void prepare(int row, const QString &ext, const QStringList &codec, int seconds = 3) {
        task = TaskFor(row, path("aou" + ext), path("aoun" + ext));
        makeTone(task.input, codec, seconds);
    }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files); }

    QTemporaryDir dir;
    GuiThreadReporter reporter;
    NormalizeTask task;
};

using Status = JobResult::Status;

} // namespace

// Peak mode on a lossy row: as near full scale as the decoded result can go
// without its true peak passing 0 dBTP, at the row's bit rate and its 44100 Hz
// (lame would make 32 kHz of 96 kbit/s).
TEST_F(NormalizerTest, Mp3RowsReachFullScaleAtTheRowsBitRate) {
    const struct {
        int row;
        int kbps;
    } rows[] = {{0, 320}, {1, 192}, {2, 128}, {3, 96}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.row);
        AtStep(reporter.progress, 2, 3);
        reporter.statuses.clear();
        reporter.progress.setBar(0); // where the conversion left the bar
        prepare(r.row, ".mp3", {"-ab", QString::number(r.kbps) + "k", "-acodec", "mp3"});
        Normalizer normalizer(reporter);
        const NormalizeResult result = RunToEnd(normalizer, task, reporter.progress);
        ASSERT_EQ(result.status, Status::Done) << reporter.logLines.join('\n').toStdString();

        EXPECT_EQ(result.path, task.output);
        EXPECT_NEAR(result.peak, 0.251, 0.03); // -12 dBFS, within 1 dB after MP3 coding
        EXPECT_EQ(probe(result.path, "stream=bit_rate,sample_rate,channels"),
                  QString::number(r.kbps * 1000).prepend("44100\n2\n"));
        EXPECT_GE(maxVolumeDb(result.path), -1.0);
        EXPECT_LE(MeasureLoudness(result.path).truePeak, 0.0);

        EXPECT_EQ(reporter.steps.last(), "Step3/3");
        EXPECT_EQ(reporter.progress.suffix(), "% Normalizing audio...");
        EXPECT_EQ(reporter.statuses.at(0), "STATUS: Normalizando");
        EXPECT_EQ(reporter.statuses.at(1), "STATUS: 0% Normalizing audio...");
        EXPECT_TRUE(reporter.statuses.last().endsWith("% Normalizing audio..."));
        EXPECT_EQ(reporter.pos, 100);
        EXPECT_EQ(reporter.offThread, 0);
        QFile::remove(result.path);
    }
}

// A square wave overshoots by some 4 dB once lame has band-limited it: the
// first encode comes out over, the ones after it are lower until the decoded
// result is under 0 dBTP, and the loudness reported is the last one's.
TEST_F(NormalizerTest, AnMp3ThatDecodesOverFullScaleIsEncodedAgainLower) {
    task = TaskFor(3, path("aou.wav"), path("aoun.mp3"));
    MakeClip(task.input, "aevalsrc=0.3*sgn(sin(2*PI*1000*t))|0.3*sgn(sin(2*PI*1500*t)):s=44100:d=2",
             {"-acodec", "pcm_f32le"});
    Normalizer normalizer(reporter);
    const NormalizeResult result = RunToEnd(normalizer, task, reporter.progress);
    ASSERT_EQ(result.status, Status::Done) << reporter.logLines.join('\n').toStdString();

    EXPECT_TRUE(reporter.logLines.join('\n').contains("dB lower"));
    const Loudness measured = MeasureLoudness(result.path);
    EXPECT_LE(measured.truePeak, 0.0);
    EXPECT_GE(measured.truePeak, -1.0);
    ASSERT_TRUE(result.loudnessAfter);
    EXPECT_NEAR(*result.loudnessAfter, measured.integrated, 0.5);
    EXPECT_EQ(probe(result.path, "stream=sample_rate"), "44100");
    EXPECT_EQ(files(), (QStringList{"aou.wav", "aoun.mp3"}));
}

TEST_F(NormalizerTest, WavPeaksAtExactlyFullScaleInATemporaryFile) {
    prepare(4, ".wav", {"-acodec", "pcm_s16le"});
    const QString converted = task.input;
    Normalizer normalizer(reporter);
    const NormalizeResult end = RunToEnd(normalizer, task, reporter.progress);
    ASSERT_EQ(end.status, Status::Done) << reporter.logLines.join('\n').toStdString();

    const QString result = end.path;
    EXPECT_EQ(result, path("aoun.wav"));
    EXPECT_EQ(probe(result, "stream=codec_name,sample_rate,channels,bits_per_sample"),
              "pcm_s16le\n44100\n2\n16");
    EXPECT_EQ(maxAbsSample(result), 32767);
    QFile wav(result);
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    EXPECT_EQ(wav.read(4), "RIFF"); // plain WAV, not the long-file RF64 form
    EXPECT_EQ(probe(result, "stream=duration_ts"), probe(converted, "stream=duration_ts"));
    // Nothing but the converter's file and the result is written.
    EXPECT_EQ(files(), (QStringList{"aou.wav", "aoun.wav"}));
    EXPECT_EQ(reporter.offThread, 0);
}

// Cancel during the peak scan and during the encoding, and the job destroyed
// while it encodes (the window closes): the job ends, lame has ended, and no
// partial output is left, in the temporary folder or elsewhere; only the
// converter's file remains.
TEST_F(NormalizerTest, CancelAndDestructionLeaveNoPartialFileAndNoLame) {
    enum class Way { CancelInScan, CancelInEncoding, DestroyInEncoding };
    const struct {
        Way way;
        int row;
        const char *ext;
        QStringList codec;
        int seconds; // long enough that neither pass is over before Cancel arrives
    } cases[] = {{Way::CancelInScan, 0, ".mp3", {"-acodec", "mp3"}, 20},
                 {Way::CancelInEncoding, 0, ".mp3", {"-acodec", "mp3"}, 20},
                 {Way::CancelInEncoding, 4, ".wav", {"-acodec", "pcm_s16le"}, 20},
                 {Way::DestroyInEncoding, 0, ".mp3", {"-acodec", "mp3"}, 20}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.way) * 10 + c.row);
        GuiThreadReporter cancelling;
        const NormalizeTask cancelled = TaskFor(c.row, path(QStringLiteral("aou") + c.ext),
                                                path(QStringLiteral("aoun") + c.ext));
        makeTone(cancelled.input, c.codec, c.seconds);

        auto normalizer = std::make_unique<Normalizer>(cancelling);
        QSignalSpy finished(normalizer.get(), &Normalizer::finished);
        QSignalSpy destroyed(normalizer.get(), &QObject::destroyed);
        bool lameSeen = false;
        // At the first block shown. A WAV may be written completely before
        // the window shows that block: a result not yet delivered is
        // abandoned all the same.
        cancelling.onStatus = [&](const QString &text) {
            if (c.way == Way::CancelInScan || !text.contains('%') || lameSeen)
                return;
            lameSeen = !ChildProcesses("lame").isEmpty() || c.row != 0;
            if (c.way == Way::CancelInEncoding)
                normalizer->cancel();
            else // the window closes, as an event of its own
                QTimer::singleShot(0, QCoreApplication::instance(), [&] { normalizer.reset(); });
        };
        normalizer->start(cancelled, cancelling.progress);
        if (c.way == Way::CancelInScan)
            normalizer->cancel();
        // A running event loop, as the window's: updates arrive as they are posted.
        QSignalSpy &end = c.way == Way::DestroyInEncoding ? destroyed : finished;
        ASSERT_TRUE(!end.isEmpty() || end.wait(120000));

        if (c.way == Way::DestroyInEncoding) {
            EXPECT_TRUE(finished.isEmpty());
        } else {
            ASSERT_EQ(finished.size(), 1);
            EXPECT_EQ(finished.first().at(0).value<NormalizeResult>().status, Status::Cancelled);
            EXPECT_FALSE(normalizer->running());
            EXPECT_FALSE(QFile::exists(finished.first().at(0).value<NormalizeResult>().path));
        }
        if (c.way == Way::CancelInScan)
            EXPECT_EQ(cancelling.statuses, QStringList{"STATUS: Normalizando"});
        else
            EXPECT_TRUE(lameSeen);
        // Asked to end, and gone soon after.
        EXPECT_TRUE(WaitUntil([] { return ChildProcesses("lame").isEmpty(); }));
        EXPECT_EQ(files(), QStringList{QStringLiteral("aou") + c.ext});
        EXPECT_TRUE(cancelling.logLines.filter("failed").isEmpty());
        // Nothing the cancelled run had still to say arrives afterwards.
        const QStringList seen = cancelling.statuses;
        QTest::qWait(50);
        EXPECT_EQ(cancelling.statuses, seen);
        QFile::remove(path(QStringLiteral("aou") + c.ext));
    }
}

TEST_F(NormalizerTest, FailuresAreLoggedWithTheirCauseAndLeaveNoFile) {
    const struct {
        const char *what;
        QString lame;
        const char *nor;
        bool garbageInput;
        const char *cause;
    } cases[] = {
        {"lame not found", QString(), "aoun.mp3", false, "lame was found neither"},
        {"lame cannot start", path("no-such-lame"), "aoun.mp3", false, "cannot start"},
        {"lame fails", "lame", "missing/aoun.mp3", false, "(exit code 255): Can't init outfile"},
        {"input not decodable", "lame", "aoun.mp3", true, "cannot decode"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reporter.logLines.clear();
        task = TaskFor(0, path("aou.mp3"), path(c.nor));
        if (c.garbageInput) {
            QFile garbage(task.input);
            ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
            garbage.write(QByteArray(4096, 'x'));
        } else {
            // Longer than the encoder's write buffer: lame's early end is
            // met while samples are still being fed.
            makeTone(task.input, {"-acodec", "mp3"}, 12);
        }
        Normalizer normalizer(reporter);
        normalizer.setLameProgram(c.lame);
        const NormalizeResult result = RunToEnd(normalizer, task, reporter.progress);
        EXPECT_EQ(result.status, Status::Failed);
        EXPECT_TRUE(result.cause.contains(c.cause)) << result.cause.toStdString();
        ASSERT_FALSE(reporter.logLines.isEmpty());
        EXPECT_EQ(reporter.logLines.last(), "Normalizing audio failed: " + result.cause);
        EXPECT_FALSE(QFile::exists(result.path));
        EXPECT_EQ(files(), QStringList{"aou.mp3"});
        EXPECT_TRUE(ChildProcesses("lame").isEmpty());
        QFile::remove(path("aou.mp3"));
    }
}
