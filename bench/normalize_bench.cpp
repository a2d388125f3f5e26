// Benchmark of audio normalisation. Run without arguments it:
//  1. makes a 10-minute stereo MP3 and times normalising it to MP3 320 against
//     decoding it with ffmpeg piped into the same lame command, both in this
//     invocation, and prints the ratio (goal: at most 1.2);
//  2. makes a 60-minute stereo MP3, normalises it, and prints the peak resident
//     memory of the normalising process (goal: under 64 MiB);
//  3. cancels the normalisation of that MP3 during its peak scan and prints
//     how long Cancel takes until the job has ended, lame and files gone
//     (goal: under 200 ms, the worst of three).
// Each normalisation runs in a fresh child process of this program
// (--normalize IN OUT ROW), so its peak memory is its own.
//   normalize_bench [--speed-minutes N] [--memory-minutes N] [--repeat N]

#include "benchsupport.h"
#include "core/fileutil.h"
#include "media/audiolameencoder.h"
#include "media/ffmpegcommand.h"
#include "media/normalizer.h"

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
#include <QTimer>

#include <sys/resource.h>

namespace {

QTextStream out(stdout);

// Just enough of a front end to run the normaliser on its own.
class NormalizeReporter : public BenchReporter {
public:
    bool encoding = false; // the peak scan is over: a block's progress has come

    void setStatus(const QString &text) override {
        encoding = encoding || text.endsWith(QLatin1String("% Normalizing audio..."));
    }
    void log(const QString &line) override { QTextStream(stderr) << line << '\n'; }
};

int normalizeOnce(const QString &in, const QString &outPath, int row) {
    NormalizeReporter reporter;
    reporter.state.audioRow = row;
    reporter.state.stepCount = 1;
    reporter.state.convertedFile = in;
    reporter.state.normalizedFile = outPath;
    Normalizer normalizer(reporter);
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&normalizer, &Normalizer::finished, &loop, [&](const NormalizeResult &result) {
        ok = result.outcome == NormalizeResult::Outcome::Done;
        loop.quit();
    });
    normalizer.start();
    loop.exec();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    out << "maxrss_kib " << usage.ru_maxrss << Qt::endl;
    return ok ? 0 : 1;
}

bool run(QProcess &process, const QString &program, const QStringList &args) {
    process.start(program, args);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Stereo programme-like material around -12 dBFS: two tones and some noise,
// different on each side, so lame has real work to do.
bool makeInput(const QString &path, int minutes) {
    QProcess ffmpeg;
    const QString source = QStringLiteral("aevalsrc=0.2*sin(2*PI*440*t)+0.05*(2*random(0)-1)|"
                                          "0.2*sin(2*PI*554*t)+0.05*(2*random(1)-1):s=44100:d=") +
                           QString::number(minutes * 60);
    return run(ffmpeg, DefaultFfmpeg(),
               {"-v", "error", "-y", "-f", "lavfi", "-i", source, "-ar", "44100", "-ac", "2", "-ab",
                "192k", "-acodec", "mp3", path});
}

// Starts normalising in, cancels it afterMs later, and returns how long
// cancel() took (it returns once the job has ended); -1 when the scan was
// already over or something was left behind.
double timeCancel(const QString &in, const QString &outPath, int afterMs) {
    NormalizeReporter reporter;
    reporter.state.stepCount = 1;
    reporter.state.convertedFile = in;
    reporter.state.normalizedFile = outPath;
    Normalizer normalizer(reporter);
    QEventLoop loop;
    double ms = -1;
    QTimer::singleShot(afterMs, &loop, [&] {
        QElapsedTimer timer;
        timer.start();
        const bool scanning = !reporter.encoding;
        normalizer.cancel();
        if (scanning && !normalizer.running() && !QFile::exists(outPath))
            ms = timer.nsecsElapsed() / 1e6;
        loop.quit();
    });
    normalizer.start();
    loop.exec();
    return ms;
}

// Times this program normalising in a child; returns seconds and the child's peak memory.
bool timeNormalize(const QString &in, const QString &outPath, double *seconds, double *rssMiB) {
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    if (!run(child, QCoreApplication::applicationFilePath(), {"--normalize", in, outPath, "0"})) {
        out << "normalisation failed: " << child.readAllStandardError() << Qt::endl;
        return false;
    }
    *seconds = timer.elapsed() / 1000.0;
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    *rssMiB = words.size() == 2 ? words.at(1).toDouble() / 1024.0 : -1.0;
    return true;
}

// The reference: ffmpeg decodes to WAV on its standard output, piped into the
// same lame command the normaliser runs.
bool timeReference(const QString &in, const QString &outPath, double *seconds) {
    QProcess decoder;
    QProcess lame;
    decoder.setStandardOutputProcess(&lame);
    QElapsedTimer timer;
    timer.start();
    decoder.start(DefaultFfmpeg(), {"-v", "error", "-i", in, "-f", "wav", "-"});
    lame.setStandardErrorFile(QProcess::nullDevice());
    lame.start(FindProgram(QStringLiteral("lame")), AudioLameEncoder::arguments(320, outPath));
    const bool ok = decoder.waitForFinished(-1) && lame.waitForFinished(-1) &&
                    decoder.exitCode() == 0 && lame.exitCode() == 0;
    *seconds = timer.elapsed() / 1000.0;
    return ok;
}

int benchmark(int speedMinutes, int memoryMinutes, int repeats) {
    QTemporaryDir dir;
    const QString speedInput = dir.filePath("speed.mp3");
    const QString memoryInput = dir.filePath("memory.mp3");
    out << "Generating a " << speedMinutes << "-minute and a " << memoryMinutes
        << "-minute stereo MP3..." << Qt::endl;
    if (!makeInput(speedInput, speedMinutes) || !makeInput(memoryInput, memoryMinutes)) {
        out << "ffmpeg could not make the inputs" << Qt::endl;
        return 1;
    }

    // Alternating runs, best of each: the machine's other load only ever adds time.
    double reference = 1e9, ours = 1e9, rss = 0, bigSeconds = 0, bigRss = 0;
    for (int i = 0; i < repeats; ++i) {
        double seconds = 0;
        if (!timeReference(speedInput, dir.filePath("ref.mp3"), &seconds))
            return 1;
        reference = qMin(reference, seconds);
        if (!timeNormalize(speedInput, dir.filePath("ours.mp3"), &seconds, &rss))
            return 1;
        ours = qMin(ours, seconds);
    }
    if (!timeNormalize(memoryInput, dir.filePath("big.mp3"), &bigSeconds, &bigRss))
        return 1;
    double cancelMs = 0;
    for (const int afterMs : {300, 700, 1100}) {
        const double ms = timeCancel(memoryInput, dir.filePath("cancelled.mp3"), afterMs);
        if (ms < 0) {
            out << "Cancel during the peak scan could not be measured" << Qt::endl;
            return 1;
        }
        cancelMs = qMax(cancelMs, ms);
    }

    const double ratio = ours / reference;
    const bool speedOk = ratio <= 1.2;
    const bool memoryOk = bigRss >= 0 && bigRss < 64.0;
    out << Qt::fixed << qSetRealNumberPrecision(2);
    out << "speed  " << speedMinutes << " min MP3 -> MP3 320, best of " << repeats
        << ": normaliser " << ours << " s, ffmpeg | lame " << reference << " s, ratio " << ratio
        << " (goal <= 1.20) " << (speedOk ? "PASS" : "FAIL") << Qt::endl;
    out << "memory " << memoryMinutes << " min MP3 -> MP3 320: peak RSS " << bigRss << " MiB in "
        << bigSeconds << " s (goal < 64 MiB, ratio to goal " << bigRss / 64.0 << ") "
        << (memoryOk ? "PASS" : "FAIL") << Qt::endl;
    const bool cancelOk = cancelMs < 200.0;
    out << "cancel " << memoryMinutes << " min MP3, during the peak scan: " << cancelMs
        << " ms, worst of 3 (goal < 200 ms) " << (cancelOk ? "PASS" : "FAIL") << Qt::endl;
    // The lines bench/run-all collects into docs/benchmarks.md.
    const auto result = [&](const QJsonObject &figure) { PrintBenchResult(figure); };
    result({{"benchmark", "normalize"},
            {"figure", QString("normalise a %1-minute stereo MP3 to MP3 320").arg(speedMinutes)},
            {"ours", ours},
            {"reference", reference},
            {"unit", "s"},
            {"reference_tool", "ffmpeg -f wav - | lame -b 320 - out.mp3"},
            {"ratio", ratio},
            {"target", "<= 1.2"},
            {"met", speedOk}});
    result({{"benchmark", "normalize"},
            {"figure", QString("peak memory normalising a %1-minute MP3").arg(memoryMinutes)},
            {"ours", bigRss},
            {"unit", "MiB"},
            {"ratio", bigRss / 64.0},
            {"target", "< 64 MiB"},
            {"met", memoryOk},
            {"peak_rss_mib", bigRss}});
    result({{"benchmark", "normalize"},
            {"figure", QString("Cancel during the peak scan of a %1-minute MP3, until the job "
                               "has ended")
                           .arg(memoryMinutes)},
            {"ours", cancelMs},
            {"unit", "ms"},
            {"ratio", cancelMs / 200.0},
            {"target", "< 200 ms"},
            {"met", cancelOk}});
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"normalize", "Normalise one file (child mode)."});
    parser.addOption({"speed-minutes", "Length of the speed input.", "minutes", "10"});
    parser.addOption({"memory-minutes", "Length of the memory input.", "minutes", "60"});
    parser.addOption({"repeat", "Timed runs of each side of the speed test.", "count", "3"});
    parser.addPositionalArgument("args", "IN OUT ROW in child mode");
    parser.process(app);
    if (parser.isSet("normalize")) {
        const QStringList args = parser.positionalArguments();
        if (args.size() != 3)
            return 64;
        return normalizeOnce(args.at(0), args.at(1), args.at(2).toInt());
    }
    return benchmark(parser.value("speed-minutes").toInt(), parser.value("memory-minutes").toInt(),
                     qMax(1, parser.value("repeat").toInt()));
}
