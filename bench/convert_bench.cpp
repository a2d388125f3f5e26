// Benchmark of the ffmpeg runner. Run without arguments it makes a 60-second
// clip (test picture and tone), then converts it to AVI (DivX row of the video
// formats) alternately through the runner (start, 100 ms reading ticks,
// progress parse, log, verdict, move to the final name) and by the same ffmpeg
// argument vector run alone, in this invocation, and prints the best wall time
// of each side, their ratio and a BENCH-RESULT line (bench/README.md). Goal:
// runner at most 1.05 times ffmpeg alone plus 150 ms. Exits 0 once measured.
//   convert_bench [--seconds N] [--rounds N]

#include "benchsupport.h"
#include "core/fileutil.h"
#include "media/ffmpegcommand.h"
#include "media/ffmpegrunner.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

QTextStream out(stdout);

const QString kOptions =
    QStringLiteral(" -f avi -vcodec mpeg4 -qscale 4 -ac 2 -ar 44100 -ab 96k -acodec mp3 ");

// A front end that keeps what the window would show, the log included.
class ConvertReporter : public BenchReporter {
public:
    QStringList logLines;
    QString status;

    void setStatus(const QString &text) override { status = text; }
    void log(const QString &line) override { logLines << line; }
};

bool makeClip(const QString &path, int seconds) {
    QProcess ffmpeg;
    const QString d = QString::number(seconds);
    ffmpeg.start(DefaultFfmpeg(),
                 {"-v", "error", "-y", "-f", "lavfi", "-i",
                  "testsrc=duration=" + d + ":size=320x240:rate=25", "-f", "lavfi", "-i",
                  "sine=duration=" + d, "-shortest", "-c:v", "mpeg4", "-c:a", "aac", path});
    return ffmpeg.waitForFinished(-1) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

// Milliseconds from the start of the run to the file under its final name; -1 on failure.
qint64 throughRunner(const QString &clip, const QString &dir, int seconds) {
    ConvertReporter reporter;
    const QString converted = dir + "/vou.avi";
    const QString finalFile = dir + "/runner.avi";
    reporter.progress.setStepCount(2);
    reporter.progress.advance();
    reporter.progress.advance();
    reporter.progress.setSuffix(QStringLiteral("% Converting Video Format..."));
    QFile::remove(finalFile);

    FfmpegRunner runner(reporter);
    QEventLoop loop;
    bool success = false;
    QObject::connect(&runner, &FfmpegRunner::finished, &loop, [&](const JobResult &result) {
        // The job's last step: the result under its final name.
        QString error;
        success = result.status == JobResult::Status::Done &&
                  MoveToFreeName(result.path, finalFile, &error) == finalFile;
        loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    runner.convert({clip, kOptions, converted, {}, seconds}, reporter.progress);
    loop.exec();
    const qint64 elapsed = clock.elapsed();
    return success && QFile::exists(finalFile) ? elapsed : -1;
}

qint64 alone(const QString &clip, const QString &dir) {
    const QString output = dir + "/alone.avi";
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    ffmpeg.start(DefaultFfmpeg(), ConversionArguments(clip, kOptions, output));
    const bool ok = ffmpeg.waitForFinished(-1) && ffmpeg.exitCode() == 0;
    const qint64 elapsed = clock.elapsed();
    return ok && QFile::exists(output) ? elapsed : -1;
}

// The best round of each side keeps a neighbour's load on a shared machine out of the ratio.
qint64 best(const QList<qint64> &values) {
    return *std::min_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption secondsOption("seconds", "Clip length in seconds.", "N", "60");
    const QCommandLineOption roundsOption("rounds", "Conversions of each kind.", "N", "5");
    parser.addOptions({secondsOption, roundsOption});
    parser.process(app);
    const int seconds = qMax(1, parser.value(secondsOption).toInt());
    const int rounds = qMax(1, parser.value(roundsOption).toInt());

    if (DefaultFfmpeg().isEmpty()) {
        out << "ffmpeg not found" << Qt::endl;
        return 1;
    }
    QTemporaryDir dir;
    const QString clip = dir.path() + "/tin.mp4";
    if (!makeClip(clip, seconds)) {
        out << "could not make the clip" << Qt::endl;
        return 1;
    }

    QList<qint64> runnerTimes, aloneTimes;
    for (int round = 0; round < rounds; ++round) {
        // Alternate who goes first, so a warm-up or a neighbour's load does
        // not always favour the same side.
        qint64 r = -1, a = -1;
        if (round % 2 == 0) {
            r = throughRunner(clip, dir.path(), seconds);
            a = alone(clip, dir.path());
        } else {
            a = alone(clip, dir.path());
            r = throughRunner(clip, dir.path(), seconds);
        }
        if (r < 0 || a < 0) {
            out << "conversion failed in round " << round + 1 << Qt::endl;
            return 1;
        }
        runnerTimes << r;
        aloneTimes << a;
        out << "round " << round + 1 << ": runner " << r << " ms, ffmpeg alone " << a << " ms"
            << Qt::endl;
    }

    const qint64 r = best(runnerTimes), a = best(aloneTimes);
    const double ratio = double(r) / double(a);
    const bool met = r <= 1.05 * a + 150;
    out << "conversion of a " << seconds << " s clip, best of " << rounds << ": runner " << r
        << " ms, ffmpeg alone " << a << " ms, ratio " << QString::number(ratio, 'f', 3)
        << ", extra " << r - a << " ms" << Qt::endl;
    const QJsonObject result{
        {"benchmark", "convert"},
        {"figure", QString("conversion of a %1 s clip to AVI, wall time (best of %2)")
                       .arg(seconds)
                       .arg(rounds)},
        {"ours", r},
        {"reference", a},
        {"unit", "ms"},
        {"reference_tool", "ffmpeg alone, same argument vector"},
        {"ratio", qRound(ratio * 1000) / 1000.0},
        {"target", "ours <= 1.05 x reference + 150 ms"},
        {"met", met},
        {"note", QString("runner overhead %1 ms").arg(r - a)},
    };
    PrintBenchResult(result);
    return 0;
}
