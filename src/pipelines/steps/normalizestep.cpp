/*
 * Brings the sound to its normalised form through one Normalizer, or hands its input on when no
 * gain is wanted and nothing is left to encode. start() makes that choice, fills in the task and
 * gives it to the normaliser, whose finished signal then becomes the step's own end. stop() takes
 * the running normaliser away, so a stopped step reports nothing.
 */
#include "pipelines/steps/normalizestep.h"

#include "core/canceltoken.h"
#include "media/normalizer.h"

#include <utility>

NormalizeStep::NormalizeStep(Reporter &reporter, JobProgress &progress, CancelToken &token,
                             QString ffmpeg, NormalizeTask task, bool encodePending, bool &box,
                             QObject *parent)
    : JobStep(parent), reporter_(reporter), progress_(progress), token_(token),
      ffmpeg_(std::move(ffmpeg)), task_(std::move(task)), encodePending_(encodePending), box_(box) {
}

void NormalizeStep::stop() {
    // Deleting it also drops its connections, so its finished can no longer reach end(). With none
    // running this deletes null, which does nothing.
    delete std::exchange(normalizer_, nullptr);
}

void NormalizeStep::start(const StepInput &input) {
    if (!box_ && !encodePending_) {
        end(JobResult::done(input.path), input.finalName);
        return;
    }
    if (token_.isCancelled()) {
        end(JobResult::cancelled());
        return;
    }
    task_.input = input.path;
    // Cleared while ffmpeg decoded: the sound is still encoded, without a gain.
    task_.applyGain = box_ || !encodePending_;
    // Only after applyGain has read it: cleared earlier, the box would look off and the gain would
    // be lost.
    box_ = false;
    normalizer_ = new Normalizer(reporter_, this);
    normalizer_->setFfmpegProgram(ffmpeg_);
    connect(&token_, &CancelToken::cancelled, normalizer_, &Normalizer::cancel);
    connect(
        normalizer_, &Normalizer::finished, this,
        [this, finalName = input.finalName](const NormalizeResult &result) {
            // We are inside the normaliser's own signal, so it must outlive this call; the pointer
            // is cleared before end(), so a stop() that follows cannot delete it at once.
            normalizer_->deleteLater();
            normalizer_ = nullptr;
            switch (result.status) {
            case JobResult::Status::Done:
                // Its file is complete: it stays even when Cancel came meanwhile.
                end(JobResult::done(result.path), finalName);
                return;
            case JobResult::Status::Failed:
                // The normaliser has logged its cause.
                end(JobResult::failed(CauseKind::Conversion,
                                      QStringLiteral("Normalizing audio failed: ") + result.cause));
                return;
            case JobResult::Status::Cancelled:
                end(JobResult::cancelled());
                return;
            }
        });
    normalizer_->start(std::move(task_), progress_);
}
