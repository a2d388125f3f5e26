#include "media/ffmpegrunner.h"

#include "core/childprocess.h"
#include "core/errors.h"
#include "core/fileutil.h"
#include "core/jobprogress.h"
#include "core/reporter.h"
#include "media/ffmpegcommand.h"

#include <QFile>
#include <QRegularExpression>

#include <cstring>

namespace {

constexpr int kGatherMs = 100;
constexpr qint64 kChunkBytes = 2048;
constexpr qsizetype kShortChunk = 55; // a chunk this size or smaller is neither logged nor parsed

const QString kRule = QStringLiteral("-----------------------------");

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
    gather_.setSingleShot(true);
    gather_.setInterval(kGatherMs);
    connect(&gather_, &QTimer::timeout, this, &FfmpegRunner::readOutput);
}

FfmpegRunner::~FfmpegRunner() {
    const bool wasReading = running_;
    // The run ends without a word: whoever would hear it is going too.
    running_ = false;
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

bool FfmpegRunner::running() const {
    return running_;
}

void FfmpegRunner::convert(const Conversion &conversion, JobProgress &progress) {
    if (running())
        throw JobError("a conversion is still running");

    reporter_.setPhase(JobPhase::Converting);
    tail_.clear();
    reporter_.logAs(LogKind::Detail, kRule);
    reporter_.log(QStringLiteral("Comando a ejecutar: ---------"));
    reporter_.logAs(LogKind::Detail, kRule);
    reporter_.log(
        ConversionCommandText(program_, conversion.input, conversion.options, conversion.output));
    reporter_.logAs(LogKind::Detail, kRule);
    reporter_.log(QStringLiteral("Comando ejecutado : ---------"));
    reporter_.logAs(LogKind::Detail, kRule);
    progressSeconds_ = 0;
    duration_ = conversion.duration;
    decoder_.resetState();
    // ffmpeg writes a file we have just made, never one planted in its place.
    if (const int err = CreateFreshFile(conversion.output); err != 0) {
        const QString why = QStringLiteral("Cannot create the temporary file ") +
                            conversion.output + QStringLiteral(": ") +
                            QString::fromLocal8Bit(std::strerror(err));
        reporter_.log(why);
        throw JobError(why.toStdString(), CauseKind::Local);
    }
    output_ = conversion.output;
    // A child of its own for each run: one that is still ending is not waited for.
    StopChild(std::move(process_));
    process_ = std::make_unique<QProcess>();
    connect(process_.get(), &QProcess::readyReadStandardOutput, this, [this] {
        if (!gather_.isActive())
            gather_.start();
    });
    connect(process_.get(), &QProcess::finished, this, &FfmpegRunner::childEnded);
    connect(process_.get(), &QProcess::errorOccurred, this, &FfmpegRunner::childFailed);
    DieWithUs(*process_);
    StartFfmpeg(*process_, reporter_, program_,
                ConversionArguments(conversion.input, conversion.options, conversion.output,
                                    conversion.extra));
    progress_ = &progress;
    running_ = true;
}

void FfmpegRunner::readOutput() {
    while (running_ && process_ && process_->bytesAvailable() > 0) {
        const QByteArray S = process_->read(kChunkBytes);
        tail_.append(S);
        const QString text = decoder_.decode(S);
        const QString T = S.size() > kShortChunk ? text : QString();
        reporter_.log(T);
        if (T.contains(QLatin1String("time=")))
            handleProgress(T);
    }
}

void FfmpegRunner::handleProgress(const QString &chunk) {
    const QString time = ProgressTime(chunk);
    reporter_.logAs(LogKind::Detail, QStringLiteral("Mitiempo:") + time);
    if (time.isEmpty())
        return;
    const ProgressStep step = ApplyProgressTime(time, duration_, progress_->percent(), 100);
    progressSeconds_ = step.progressSeconds;
    duration_ = step.duration;
    if (!step.percent)
        return;
    // Whoever hears the status may cancel the run: the bar still takes its place.
    JobProgress &progress = *progress_;
    progress.showStatus(*step.percent);
    progress.setBar(*step.percent);
}

void FfmpegRunner::childFailed(QProcess::ProcessError error) {
    // A child that never started sends no finished(); one that crashed does.
    if (error == QProcess::FailedToStart)
        childEnded();
}

void FfmpegRunner::childEnded() {
    // Everything the child wrote has arrived once it has ended.
    gather_.stop();
    readOutput();
    if (!running_)
        return;
    if (progressSeconds_ > 0)
        progress_->setBar(100);

    // Success is the verdict text and a normal exit with status 0 together:
    // ffmpeg prints its summary (with the marker) also when it then fails.
    const bool exitedWell =
        process_->exitStatus() == QProcess::NormalExit && process_->exitCode() == 0;
    if (!tail_.succeeded() || !exitedWell) {
        reporter_.logAs(LogKind::Detail, QStringLiteral("----------->FAILED !"));
        emit converted(false);
        fail(failureCause());
        return;
    }

    reporter_.logAs(LogKind::Detail, QStringLiteral("----------->Success !"));
    emit converted(true);
    finish(JobResult::done(output_));
}

QString FfmpegRunner::failureCause() const {
    QString cause;
    if (process_->exitStatus() != QProcess::NormalExit)
        cause = QStringLiteral("ffmpeg ended abnormally (crashed or killed)");
    else if (process_->exitCode() != 0)
        cause =
            QStringLiteral("ffmpeg failed with exit code ") + QString::number(process_->exitCode());
    else
        cause = QStringLiteral("ffmpeg did not report a complete output");
    const QString said = errorLine(tail_.text());
    return said.isEmpty() ? cause : cause + QStringLiteral(": ") + said;
}

void FfmpegRunner::fail(const QString &cause) {
    reporter_.log(cause);
    finish(JobResult::failed(CauseKind::Conversion, cause));
}

void FfmpegRunner::finish(JobResult result) {
    running_ = false;
    progress_ = nullptr;
    emit finished(result);
}

void FfmpegRunner::cancel() {
    if (!running_)
        return;
    // Ended here: what the child still reports is not heard.
    running_ = false;
    endChild();
    QFile::remove(output_);
    finish(JobResult::cancelled());
}

void FfmpegRunner::endChild() {
    gather_.stop();
    StopChild(std::move(process_));
}
