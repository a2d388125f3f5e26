#include "media/ffmpegrunner.h"

#include "core/errors.h"
#include "core/fileutil.h"
#include "core/reporter.h"
#include "media/childprocess.h"
#include "media/ffmpegcommand.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>

#include <cstring>

namespace {

constexpr int kTickMs = 100;
constexpr qint64 kChunkBytes = 2048;
constexpr qsizetype kShortChunk = 55; // a chunk this size or smaller is neither logged nor parsed
constexpr int kTerminateWaitMs = 3000;
constexpr int kKillWaitMs = 5000;

const QString kRule = QStringLiteral("-----------------------------");
const QString kStatusError = QStringLiteral("STATUS: ERROR");

// The last line of ffmpeg's output tail that names an error ("Error closing
// file ...: No space left on device"), its closing "Conversion failed!"
// left out; empty when there is none.
QString errorLine(const QByteArray &tail) {
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]+"));
    const QStringList lines = QString::fromUtf8(tail).split(lineBreak, Qt::SkipEmptyParts);
    QString lastSaid;
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString text = line->trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1String("Conversion failed")) ||
            text.startsWith(QLatin1String("frame=")) || text.startsWith(QLatin1String("size=")) ||
            text.contains(QLatin1String("muxing overhead")))
            continue;
        if (text.contains(QLatin1String("rror")))
            return text;
        if (lastSaid.isEmpty())
            lastSaid = text;
    }
    // Not every cause says "error" ("Output file #0 does not contain any stream").
    return lastSaid;
}

} // namespace

FfmpegRunner::FfmpegRunner(Reporter &reporter, QObject *parent)
    : QObject(parent), reporter_(reporter), program_(DefaultFfmpeg()) {
    IdleTimer1.setInterval(kTickMs);
    connect(&IdleTimer1, &QTimer::timeout, this, &FfmpegRunner::IdleTimer1Timer);
}

FfmpegRunner::~FfmpegRunner() {
    IdleTimer1.stop();
    const bool wasReading = phase_ == Phase::Reading;
    endChild();
    if (wasReading)
        QFile::remove(output_);
}

void FfmpegRunner::setProgram(const QString &ffmpegPath) {
    program_ = ffmpegPath;
}

QString FfmpegRunner::program() const {
    return program_;
}

void FfmpegRunner::setNormalizer(Normalize fn) {
    normalizer_ = std::move(fn);
}

bool FfmpegRunner::running() const {
    return phase_ != Phase::Idle || Process1.state() != QProcess::NotRunning;
}

void FfmpegRunner::Single_Convert(const QString &input, const QString &options,
                                  const QString &output, const QString &SDuration, int FIndex,
                                  int St, int En) {
    Q_UNUSED(SDuration);
    Q_UNUSED(FIndex);
    Q_UNUSED(St);
    Q_UNUSED(En);
    if (phase_ == Phase::Ending || (phase_ == Phase::Reading && IdleTimer1.isActive()))
        throw JobError("a conversion is still running");
    if (running())
        cancel(); // its job was cancelled or failed without ending the child

    JobState &job = reporter_.job();
    TSL_.clear();
    job.FfmpegP = FfmpegPrefix(program_);
    reporter_.log(kRule);
    reporter_.log(QStringLiteral("Comando a ejecutar: ---------"));
    reporter_.log(kRule);
    reporter_.log(ConversionCommandText(program_, input, options, output));
    reporter_.log(kRule);
    reporter_.log(QStringLiteral("Comando ejecutado : ---------"));
    reporter_.log(kRule);
    ProCount_ = 0;
    decoder_.resetState();
    // ffmpeg writes a file we have just made, never one planted in its place.
    if (const int err = CreateFreshFile(output); err != 0) {
        const QString why = QStringLiteral("Cannot create the temporary file ") + output +
                            QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
        reporter_.log(why);
        throw JobError(why.toStdString());
    }
    output_ = output;
    IdleTimer1.start();
    try {
        DieWithUs(Process1);
        StartFfmpeg(Process1, reporter_, program_, ConversionArguments(input, options, output));
    } catch (...) {
        IdleTimer1.stop();
        throw;
    }
    phase_ = Phase::Reading;
}

void FfmpegRunner::IdleTimer1Timer() {
    if (inTick_)
        return;
    inTick_ = true;
    const QPointer<FfmpegRunner> alive(this);
    bool NoMoreOutput = false;
    while (!NoMoreOutput) {
        NoMoreOutput = true;
        if (!FfmpegProcess(NoMoreOutput))
            return;
        if (reporter_.job().FCancel) {
            IdleTimer1.stop();
            if (phase_ == Phase::Reading) {
                cancel();
                if (!alive)
                    return;
            }
            break;
        }
    }
    inTick_ = false;
}

bool FfmpegRunner::FfmpegProcess(bool &NoMoreOutput) {
    while (phase_ == Phase::Reading && Process1.bytesAvailable() > 0) {
        const QByteArray S = Process1.read(kChunkBytes);
        TSL_.append(S);
        const QString text = decoder_.decode(S);
        const QString T = S.size() > kShortChunk ? text : QString();
        reporter_.log(T);
        NoMoreOutput = false;
        if (T.contains(QLatin1String("time=")) && !handleProgress(T))
            return false;
    }
    // Everything the child wrote has been read once it is no longer running.
    if (phase_ == Phase::Reading && Process1.state() == QProcess::NotRunning)
        return endOfRun();
    return true;
}

bool FfmpegRunner::handleProgress(const QString &chunk) {
    JobState &job = reporter_.job();
    const QString time = ProgressTime(chunk);
    reporter_.log(QStringLiteral("Mitiempo:") + time);
    if (time.isEmpty())
        return true;
    const ProgressStep step =
        ApplyProgressTime(time, job.Duration, reporter_.position(), reporter_.maximum());
    ProCount_ = step.ProCount;
    job.Duration = step.Duration;
    if (!step.Posicion)
        return true;
    reporter_.setStatus(QStringLiteral("STATUS: ") + QString::number(*step.Posicion) + job.Status2);
    reporter_.setPosition(*step.Posicion);
    const QPointer<FfmpegRunner> alive(this);
    reporter_.processEvents();
    return !alive.isNull();
}

bool FfmpegRunner::endOfRun() {
    // From here on a nested tick or a cancel leaves this run alone.
    phase_ = Phase::Ending;
    if (ProCount_ > 0)
        reporter_.setPosition(reporter_.maximum());
    IdleTimer1.stop();
    const QPointer<FfmpegRunner> alive(this);

    // Success is the verdict text and a normal exit with status 0 together:
    // ffmpeg prints its summary (with the marker) also when it then fails.
    const bool exitedWell =
        Process1.exitStatus() == QProcess::NormalExit && Process1.exitCode() == 0;
    if (!TSL_.succeeded() || !exitedWell) {
        reporter_.log(QStringLiteral("----------->FAILED !"));
        reporter_.log(failureCause());
        reporter_.clearUrlCaption();
        reporter_.cancelTexts();
        reporter_.setStatus(kStatusError);
        finish(false, {});
        return !alive.isNull();
    }

    reporter_.log(QStringLiteral("----------->Success !"));
    reporter_.clearUrlCaption();
    JobState &job = reporter_.job();
    if (!job.Normalizar) {
        moveToFinal(job.Paso == job.Pasos);
        return !alive.isNull();
    }
    job.Normalizar = false;
    const bool normalised = normalise();
    if (!alive)
        return false;
    if (job.FCancel) {
        reporter_.cancelTexts();
        finish(false, {});
    } else if (!normalised) {
        reporter_.cancelTexts();
        reporter_.setStatus(kStatusError);
        finish(false, {});
    } else {
        moveToFinal(true);
    }
    return !alive.isNull();
}

QString FfmpegRunner::failureCause() const {
    QString cause;
    if (Process1.exitStatus() != QProcess::NormalExit)
        cause = QStringLiteral("ffmpeg ended abnormally (crashed or killed)");
    else if (Process1.exitCode() != 0)
        cause =
            QStringLiteral("ffmpeg failed with exit code ") + QString::number(Process1.exitCode());
    else
        cause = QStringLiteral("ffmpeg did not report a complete output");
    const QString said = errorLine(TSL_.text());
    return said.isEmpty() ? cause : cause + QStringLiteral(": ") + said;
}

bool FfmpegRunner::normalise() {
    if (!normalizer_) {
        reporter_.log(QStringLiteral("Normalisation was asked for but is not available"));
        return false;
    }
    // Runs inside a timer slot: nothing may escape into Qt's event dispatch.
    try {
        return normalizer_();
    } catch (const std::exception &e) {
        reporter_.log(QStringLiteral("Normalisation failed: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void FfmpegRunner::moveToFinal(bool resetWhenDone) {
    const JobState &job = reporter_.job();
    QString error;
    const QString finalPath = MoveToFreeName(job.FfmpFileIn, job.FfmpFileOut, &error);
    if (finalPath.isEmpty()) {
        reporter_.log(QStringLiteral("Cannot move the converted file to ") + job.FfmpFileOut +
                      QStringLiteral(": ") + error);
        reporter_.cancelTexts();
        reporter_.setStatus(kStatusError);
        finish(false, {});
        return;
    }
    if (resetWhenDone)
        reporter_.cancelTexts();
    finish(true, finalPath);
}

void FfmpegRunner::finish(bool success, const QString &finalPath) {
    phase_ = Phase::Idle;
    emit runEnded(success, finalPath);
}

void FfmpegRunner::cancel() {
    IdleTimer1.stop();
    const bool wasReading = phase_ == Phase::Reading;
    endChild();
    if (!wasReading)
        return;
    QFile::remove(output_);
    finish(false, {});
}

void FfmpegRunner::endChild() {
    if (Process1.state() != QProcess::NotRunning) {
        Process1.terminate();
        if (!Process1.waitForFinished(kTerminateWaitMs)) {
            Process1.kill();
            Process1.waitForFinished(kKillWaitMs);
        }
    }
    if (Process1.isOpen())
        Process1.readAll(); // output of an ended child belongs to no run
}
