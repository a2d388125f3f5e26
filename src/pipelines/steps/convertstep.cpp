/*
 * Converts the step's input with ffmpeg after probing it. start() runs the probe, convert()
 * completes the conversion from its report and starts the runner, and converted() turns the
 * runner's end into the step's. conversion_ holds the connection to the runner and doubles as the
 * sign that it is working for this step.
 */
#include "pipelines/steps/convertstep.h"

#include "core/canceltoken.h"
#include "core/fileutil.h"
#include "core/jobprogress.h"
#include "core/reporter.h"
#include "media/mediaprobe.h"
#include "pipelines/audioplan.h"
#include "pipelines/jobtemporaries.h"

#include <utility>

ConvertStep::ConvertStep(Reporter &reporter, FfmpegRunner &runner, JobProgress &progress,
                         CancelToken &token, JobTemporaries &temporaries, ConvertTask task,
                         QObject *parent)
    : JobStep(parent), reporter_(reporter), runner_(runner), progress_(progress), token_(token),
      temporaries_(temporaries), task_(std::move(task)) {}

ConvertStep::~ConvertStep() {
    // The runner is cancelled only if it works for this step, and disconnected first, so that its
    // finished signal does not reach an object being destroyed.
    if (conversion_) {
        disconnect(std::exchange(conversion_, {}));
        runner_.cancel();
    }
}

void ConvertStep::stop() {
    // Emptied as well as disconnected, since the token's handler and the destructor test
    // conversion_.
    disconnect(std::exchange(conversion_, {}));
}

void ConvertStep::start(const StepInput &input) {
    task_.conversion.input = input.path;
    finalName_ = input.finalName;
    reporter_.setPhase(JobPhase::Converting);
    progress_.advance();
    progress_.setSuffix(task_.kind == DownloadKind::Audio
                            ? QStringLiteral("% Extracting Audio...")
                            : QStringLiteral("% Converting Video Format..."));
    progress_.setBar(0);
    // The conversion starts with the probe of what it converts.
    auto *probe = new MediaProbe(reporter_, this);
    probe->setProgram(runner_.program());
    connect(&token_, &CancelToken::cancelled, probe, &MediaProbe::cancel);
    // The probe's success flag is ignored: a failed probe still leads to convert() with whatever
    // it reported.
    connect(probe, &MediaProbe::finished, this, [this, probe](bool, const QByteArray &report) {
        probe->deleteLater();
        // Only the token cancels the probe.
        if (token_.isCancelled()) {
            end(JobResult::cancelled());
            return;
        }
        // This runs after run() has returned, so it needs its own attempt() to turn an exception,
        // such as one from make(), into a result.
        attempt([&] { convert(report); });
    });
    probe->start(input.path);
}

void ConvertStep::convert(const QByteArray &report) {
    // Logs the report.
    const MediaReport media = ReadMediaReport(reporter_, report);
    // Without a length in the report, the one set in the task stays. adjust comes afterwards and
    // so sees the final value.
    task_.conversion.duration = media.seconds.value_or(task_.conversion.duration);
    if (task_.adjust)
        task_.adjust(media, task_.conversion);
    if (task_.asDownloaded) {
        if (!task_.asDownloadedNote.isEmpty())
            reporter_.log(task_.asDownloadedNote);
        // The same extension goes to the temporary output and the final name, so both agree on the
        // container.
        const QString ext = OriginalAudioExtension(media.audioLine);
        task_.conversion.output =
            temporaries_.make(PrivateTempFolder(), QStringLiteral("aou"), ext);
        finalName_ += ext;
    }
    // Connected before the start, so that an end reported at once is not missed.
    conversion_ = connect(&runner_, &FfmpegRunner::finished, this, &ConvertStep::converted);
    connect(&token_, &CancelToken::cancelled, this, [this] {
        if (conversion_)
            runner_.cancel();
    });
    runner_.convert(task_.conversion, progress_);
}

void ConvertStep::converted(const JobResult &result) {
    disconnect(std::exchange(conversion_, {}));
    // After a cancel, any result but Done is reported as cancelled, whatever the runner said; a
    // finished conversion stands.
    if (result.status != JobResult::Status::Done)
        end(token_.isCancelled() ? JobResult::cancelled() : result);
    else
        end(result, finalName_);
}
