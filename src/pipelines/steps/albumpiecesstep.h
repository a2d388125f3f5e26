#pragma once

#include "pipelines/steps/jobstep.h"

#include <memory>

class AlbumRun;
class CancelToken;
class Reporter;
class TagStep;

// The pieces of a sound split at its chapters as an album, after the split
// placed them (their album, title and n/N are the split's): the cover the
// tag step embedded in the whole goes into each piece and, for ReplayGain,
// each piece gets its own track gain and the album's gain and peak over all
// of them. A result that was not split passes through. The pieces are
// delivered already: Cancel leaves out what is not written yet.
class AlbumPiecesStep : public JobStep {
    Q_OBJECT
public:
    // tagStep: the job's, whose cover the pieces take; null: none.
    AlbumPiecesStep(Reporter &reporter, CancelToken &token, const TagStep *tagStep, bool replayGain,
                    QObject *parent);
    ~AlbumPiecesStep() override;

    void stop() override;

protected:
    void start(const StepInput &input) override;

private:
    Reporter &reporter_;
    CancelToken &token_;
    const TagStep *tagStep_;
    const bool replayGain_;
    std::unique_ptr<AlbumRun> run_;
};
