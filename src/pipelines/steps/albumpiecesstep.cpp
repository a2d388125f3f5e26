/*
 * Finishes a folder of split pieces as an album by handing its taggable files to an AlbumRun, with
 * the tag step's cover and the ReplayGain setting. start() passes its input on unchanged when
 * there is nothing to do; otherwise the step ends when the run finishes or the token is cancelled.
 * Each of these paths ends as done with the input's own path, so the album work cannot fail a job
 * whose files are already in place. run_ is set just while work is under way.
 */
#include "pipelines/steps/albumpiecesstep.h"

#include "core/canceltoken.h"
#include "core/reporter.h"
#include "media/audiotagwriter.h"
#include "media/ffmpegcommand.h"
#include "pipelines/albumfinish.h"
#include "pipelines/steps/tagstep.h"

#include <QDir>
#include <QFileInfo>

AlbumPiecesStep::AlbumPiecesStep(Reporter &reporter, CancelToken &token, const TagStep *tagStep,
                                 bool replayGain, QObject *parent)
    : JobStep(parent), reporter_(reporter), token_(token), tagStep_(tagStep),
      replayGain_(replayGain) {}

AlbumPiecesStep::~AlbumPiecesStep() = default;

void AlbumPiecesStep::stop() {
    // Destroys the run without calling end(), so no result comes from here.
    run_.reset();
}

void AlbumPiecesStep::start(const StepInput &input) {
    AlbumWork work;
    work.cover = tagStep_ ? tagStep_->cover() : QString();
    work.replayGain = replayGain_;
    work.trackGain = replayGain_; // a piece's gain is its own, not the whole's
    work.tags = false;            // the split wrote album, title and n/N
    work.ffmpeg = DefaultFfmpeg();
    // A plain file leaves the list empty and so passes through below.
    if (QFileInfo(input.path).isDir()) {
        const QStringList names = QDir(input.path).entryList(QDir::Files, QDir::Name);
        for (const QString &name : names)
            if (CarriesTags(QLatin1Char('.') + QFileInfo(name).suffix()))
                work.files.append(input.path + QLatin1Char('/') + name);
    }
    if (work.files.size() < 2 || (work.cover.isEmpty() && !replayGain_))
        return end(JobResult::done(input.path), input.finalName);
    work.total = int(work.files.size());
    // The pieces are numbered from 1 in the name order they were listed in.
    for (int n = 1; n <= work.total; ++n)
        work.numbers.append(n);
    reporter_.setPhase(JobPhase::Tagging);
    run_ = std::make_unique<AlbumRun>(std::move(work));
    connect(run_.get(), &AlbumRun::finished, this, [this, input](const AlbumOutcome &outcome) {
        // It emitted from inside itself: it goes once the emit has returned.
        run_.release()->deleteLater();
        for (const QString &line : outcome.log)
            reporter_.log(line);
        // The outcome goes to the log alone; the result is done either way.
        reporter_.log(outcome.summary);
        end(JobResult::done(input.path), input.finalName);
    });
    // The pieces are in: what is not written yet is left out.
    connect(&token_, &CancelToken::cancelled, this, [this, input] {
        // The finished handler has already released run_ and ended the step, so a later cancel
        // must not end it twice.
        if (!run_)
            return;
        // Destroying the run also drops its finished signal, leaving the end() below as the only
        // one.
        run_.reset();
        end(JobResult::done(input.path), input.finalName);
    });
    run_->start();
}
