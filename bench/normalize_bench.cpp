// Benchmark of "Audio only " MP3 320 with normalisation, from the downloaded
// file (a 10-minute AAC) to the final file. Run without arguments it times,
// in this invocation:
//  1. ours in peak mode (ffmpeg decodes to WAV, the normaliser measures and
//     lame encodes once) against the earlier path (ffmpeg encodes an MP3, the
//     normaliser decodes it twice and lame encodes it again; goal <= 0.6x) and
//     against `ffmpeg -af volumedetect` then `ffmpeg -af volume=... -b:a 320k`
//     (goal <= 1.1x);
//  2. ours in loudness mode (-14 LUFS, -1 dBTP) against ffmpeg's two-pass
//     loudnorm, linear, to MP3 320 (goal <= 1.0x);
//  3. the peak resident memory of the normaliser on a 60-minute source (goal
//     under 64 MiB);
//  4. Cancel during the measuring pass of that source, until the job has
//     ended, lame and files gone (goal under 200 ms, the worst of three).
// Each normalisation runs in a fresh child process of this program
// (--normalize IN OUT ROW MODE), so its peak memory is its own.
//   normalize_bench [--speed-minutes N] [--memory-minutes N] [--repeat N]

#include "benchsupport.h"
#include "core/fileutil.h"
#include "media/ffmpegcommand.h"
#include "media/normalizer.h"
#include "pipelines/audioplan.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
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

int normalizeOnce(const QString &in, const QString &outPath, int row, const QString &mode) {
    NormalizeReporter reporter;
    reporter.progress.setStepCount(1);
    NormalizeTask task;
    task.input = in;
    task.output = outPath;
    task.row = row;
    task.options = ParseNormalizeMode(mode).value_or(AudioOptions{});
    task.options.tags = false;
    Normalizer normalizer(reporter);
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&normalizer, &Normalizer::finished, &loop, [&](const NormalizeResult &result) {
        ok = result.status == JobResult::Status::Done;
        loop.quit();
    });
    normalizer.start(task, reporter.progress);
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
// different on each side, so the encoders have real work to do; AAC as a
// site serves it.
bool makeInput(const QString &path, int minutes) {
    QProcess ffmpeg;
    const QString source = QStringLiteral("aevalsrc=0.2*sin(2*PI*440*t)+0.05*(2*random(0)-1)|"
                                          "0.2*sin(2*PI*554*t)+0.05*(2*random(1)-1):s=44100:d=") +
                           QString::number(minutes * 60);
    return run(ffmpeg, DefaultFfmpeg(),
               {"-v", "error", "-y", "-f", "lavfi", "-i", source, "-ar", "44100", "-ac", "2",
                "-b:a", "160k", "-acodec", "aac", path});
}

bool ffmpeg(const QStringList &args, QByteArray *output = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const bool ok =
        run(process, DefaultFfmpeg(), QStringList{"-v", "info", "-nostats", "-y"} + args);
    if (output)
        *output = process.readAll();
    return ok;
}

// Starts normalising in, cancels it afterMs later, and returns how long
// cancel() took (it returns once the job has ended); -1 when the scan was
// already over or something was left behind.
double timeCancel(const QString &in, const QString &outPath, int afterMs) {
    NormalizeReporter reporter;
    reporter.progress.setStepCount(1);
    NormalizeTask task;
    task.input = in;
    task.output = outPath;
    task.row = 0;
    // Loudness: its measuring pass (true peak) is the longer one.
    task.options = *ParseNormalizeMode(QStringLiteral("loudness"));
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
    normalizer.start(task, reporter.progress);
    loop.exec();
    return ms;
}

// Times this program normalising in a child; returns seconds and the child's peak memory.
bool timeNormalize(const QString &in, const QString &outPath, const QString &mode, double *seconds,
                   double *rssMiB) {
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    if (!run(child, QCoreApplication::applicationFilePath(),
             {"--normalize", in, outPath, "0", mode})) {
        out << "normalisation failed: " << child.readAllStandardError() << Qt::endl;
        return false;
    }
    *seconds = timer.elapsed() / 1000.0;
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    *rssMiB = words.size() == 2 ? words.at(1).toDouble() / 1024.0 : -1.0;
    return true;
}

// The decoding step of ours: what the conversion runs when the normaliser encodes
// (float, in the row's channels and rate).
const QStringList kDecode = PlanAudio(0, true, AudioOptions{})
                                .conversionOptions.split(QLatin1Char(' '), Qt::SkipEmptyParts);
const QStringList kMp3Row{"-ar", "44100", "-ac", "2", "-ab", "320k", "-acodec", "mp3"};

struct Timing {
    double seconds = 0;
    double rssMiB = 0;
};

// Ours, from the download to the final file: ffmpeg decodes, the normaliser
// measures and encodes once.
bool timeOurs(const QString &source, const QString &work, const QString &mode, Timing *t) {
    QElapsedTimer timer;
    timer.start();
    double seconds = 0;
    if (!ffmpeg(QStringList{"-i", source} + kDecode + QStringList{work + "/aou.wav"}) ||
        !timeNormalize(work + "/aou.wav", work + "/ours.mp3", mode, &seconds, &t->rssMiB))
        return false;
    t->seconds = timer.elapsed() / 1000.0;
    return true;
}

// The earlier path: ffmpeg encodes the row's MP3, the normaliser decodes it
// twice (peak scan, samples) and lame encodes it again.
bool timeEarlier(const QString &source, const QString &work, double *seconds) {
    QElapsedTimer timer;
    timer.start();
    double rss = 0, normalizing = 0;
    if (!ffmpeg(QStringList{"-i", source} + kMp3Row + QStringList{work + "/aou.mp3"}) ||
        !timeNormalize(work + "/aou.mp3", work + "/earlier.mp3", "peak", &normalizing, &rss))
        return false;
    *seconds = timer.elapsed() / 1000.0;
    return true;
}

// volumedetect, then one encode with the gain that brings the peak to 0 dBFS.
bool timeVolumeDetect(const QString &source, const QString &work, double *seconds) {
    QElapsedTimer timer;
    timer.start();
    QByteArray said;
    if (!ffmpeg({"-i", source, "-vn", "-af", "volumedetect", "-f", "null", "-"}, &said))
        return false;
    const auto match = QRegularExpression("max_volume: (-?[0-9.]+) dB").match(QString(said));
    if (!match.hasMatch())
        return false;
    const QString gain = QString::number(-match.captured(1).toDouble());
    if (!ffmpeg({"-i", source, "-vn", "-af", "volume=" + gain + "dB", "-ar", "44100", "-ac", "2",
                 "-b:a", "320k", "-acodec", "libmp3lame", work + "/volume.mp3"}))
        return false;
    *seconds = timer.elapsed() / 1000.0;
    return true;
}

// ffmpeg's loudnorm in two passes, linear, to the same target and format.
bool timeLoudnorm(const QString &source, const QString &work, double *seconds) {
    QElapsedTimer timer;
    timer.start();
    QByteArray said;
    if (!ffmpeg({"-i", source, "-vn", "-af", "loudnorm=I=-14:TP=-1:print_format=json", "-f", "null",
                 "-"},
                &said))
        return false;
    const QByteArray json = said.mid(said.lastIndexOf('{'));
    const QJsonObject m = QJsonDocument::fromJson(json.left(json.indexOf('}') + 1)).object();
    if (m.isEmpty())
        return false;
    const QString filter =
        QString("loudnorm=I=-14:TP=-1:linear=true:measured_I=%1:measured_TP=%2:measured_LRA=%3:"
                "measured_thresh=%4:offset=%5")
            .arg(m.value("input_i").toString(), m.value("input_tp").toString(),
                 m.value("input_lra").toString(), m.value("input_thresh").toString(),
                 m.value("target_offset").toString());
    if (!ffmpeg({"-i", source, "-vn", "-af", filter, "-ar", "44100", "-ac", "2", "-b:a", "320k",
                 "-acodec", "libmp3lame", work + "/loudnorm.mp3"}))
        return false;
    *seconds = timer.elapsed() / 1000.0;
    return true;
}

int benchmark(int speedMinutes, int memoryMinutes, int repeats) {
    QTemporaryDir dir;
    const QString work = dir.path();
    const QString speedInput = dir.filePath("speed.m4a");
    const QString memoryInput = dir.filePath("memory.m4a");
    out << "Generating a " << speedMinutes << "-minute and a " << memoryMinutes
        << "-minute stereo AAC..." << Qt::endl;
    if (!makeInput(speedInput, speedMinutes) || !makeInput(memoryInput, memoryMinutes)) {
        out << "ffmpeg could not make the inputs" << Qt::endl;
        return 1;
    }

    // Alternating runs, best of each: the machine's other load only ever adds time.
    // Each round is printed too, for a median when the load is uneven.
    double earlier = 1e9, volume = 1e9, loudnorm = 1e9;
    Timing peak{1e9, 0}, loudness{1e9, 0};
    for (int i = 0; i < repeats; ++i) {
        double earlierNow = 0, volumeNow = 0, loudnormNow = 0;
        Timing peakNow, loudnessNow;
        if (!timeOurs(speedInput, work, "peak", &peakNow) ||
            !timeEarlier(speedInput, work, &earlierNow) ||
            !timeVolumeDetect(speedInput, work, &volumeNow) ||
            !timeOurs(speedInput, work, "loudness:-14", &loudnessNow) ||
            !timeLoudnorm(speedInput, work, &loudnormNow))
            return 1;
        out << Qt::fixed << qSetRealNumberPrecision(2) << "round " << i + 1 << ": peak "
            << peakNow.seconds << " s (" << peakNow.seconds / earlierNow << " of " << earlierNow
            << " s, " << peakNow.seconds / volumeNow << " of " << volumeNow << " s), loudness "
            << loudnessNow.seconds << " s (" << loudnessNow.seconds / loudnormNow << " of "
            << loudnormNow << " s)" << Qt::endl;
        peak.seconds = qMin(peak.seconds, peakNow.seconds);
        earlier = qMin(earlier, earlierNow);
        volume = qMin(volume, volumeNow);
        loudness.seconds = qMin(loudness.seconds, loudnessNow.seconds);
        loudnorm = qMin(loudnorm, loudnormNow);
    }
    QFile::remove(work + "/aou.wav");
    Timing big;
    if (!timeOurs(memoryInput, work, "loudness:-14", &big))
        return 1;
    double cancelMs = 0;
    for (const int afterMs : {300, 700, 1100}) {
        const double ms = timeCancel(work + "/aou.wav", dir.filePath("cancelled.mp3"), afterMs);
        if (ms < 0) {
            out << "Cancel during the measuring pass could not be measured" << Qt::endl;
            return 1;
        }
        cancelMs = qMax(cancelMs, ms);
    }

    const auto result = [&](const QString &figure, double ours, double reference,
                            const QString &tool, double goal, const QString &target) {
        const double ratio = ours / reference;
        const bool met = ratio <= goal;
        out << Qt::fixed << qSetRealNumberPrecision(2) << figure << ": ours " << ours << " s, "
            << tool << " " << reference << " s, ratio " << ratio << " (goal " << target << ") "
            << (met ? "PASS" : "FAIL") << Qt::endl;
        PrintBenchResult({{"benchmark", "normalize"},
                          {"figure", figure},
                          {"ours", ours},
                          {"reference", reference},
                          {"unit", "s"},
                          {"reference_tool", tool},
                          {"ratio", ratio},
                          {"target", target},
                          {"met", met}});
    };
    const QString what = QString("%1-minute AAC to MP3 320 normalised").arg(speedMinutes);
    result(what + " (peak)", peak.seconds, earlier,
           "ffmpeg to MP3, then the normaliser (two MP3 encodes)", 0.6, "<= 0.6");
    result(what + " (peak)", peak.seconds, volume,
           "ffmpeg -af volumedetect, then ffmpeg -af volume -b:a 320k", 1.1, "<= 1.1");
    result(what + " (loudness -14 LUFS)", loudness.seconds, loudnorm,
           "ffmpeg loudnorm, two passes, linear", 1.0, "<= 1.0");

    const bool memoryOk = big.rssMiB >= 0 && big.rssMiB < 64.0;
    out << "memory " << memoryMinutes << " min AAC -> MP3 320 (loudness): peak RSS " << big.rssMiB
        << " MiB (goal < 64 MiB) " << (memoryOk ? "PASS" : "FAIL") << Qt::endl;
    PrintBenchResult({{"benchmark", "normalize"},
                      {"figure", QString("peak memory of the normaliser on a %1-minute source "
                                         "(loudness, MP3 320)")
                                     .arg(memoryMinutes)},
                      {"ours", big.rssMiB},
                      {"unit", "MiB"},
                      {"ratio", big.rssMiB / 64.0},
                      {"target", "< 64 MiB"},
                      {"met", memoryOk},
                      {"peak_rss_mib", big.rssMiB}});
    const bool cancelOk = cancelMs < 200.0;
    out << "cancel " << memoryMinutes << " min, during the measuring pass: " << cancelMs
        << " ms, worst of 3 (goal < 200 ms) " << (cancelOk ? "PASS" : "FAIL") << Qt::endl;
    PrintBenchResult({{"benchmark", "normalize"},
                      {"figure", QString("Cancel during the measuring pass of a %1-minute "
                                         "source, until the job has ended")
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
    parser.addOption({"repeat", "Timed runs of each side of the speed test.", "count", "1"});
    parser.addPositionalArgument("args", "IN OUT ROW MODE in child mode");
    parser.process(app);
    if (parser.isSet("normalize")) {
        const QStringList args = parser.positionalArguments();
        if (args.size() != 4)
            return 64;
        return normalizeOnce(args.at(0), args.at(1), args.at(2).toInt(), args.at(3));
    }
    return benchmark(parser.value("speed-minutes").toInt(), parser.value("memory-minutes").toInt(),
                     qMax(1, parser.value("repeat").toInt()));
}
