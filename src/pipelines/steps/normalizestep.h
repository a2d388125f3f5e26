#pragma once

#include "media/normalizework.h"
#include "pipelines/steps/jobstep.h"

class CancelToken;
class JobProgress;
class Normalizer;
class Reporter;

// The converted sound normalised (or, when the converter only decoded it,
// encoded) into the task's output. box: the job's normalise box, read when
// the step begins and cleared then (it no longer reaches the step); with the
// box off and nothing left to encode the step passes its input on.
class NormalizeStep : public JobStep {
    Q_OBJECT
public:
    NormalizeStep(Reporter &reporter, JobProgress &progress, CancelToken &token, QString ffmpeg,
                  NormalizeTask task, bool encodePending, bool &box, QObject *parent);

    void stop() override;

protected:
    void start(const StepInput &input) override;

private:
    Reporter &reporter_;
    JobProgress &progress_;
    CancelToken &token_;
    const QString ffmpeg_;
    NormalizeTask task_;
    const bool encodePending_; // the converter only decodes: this step encodes
    bool &box_;
    Normalizer *normalizer_ = nullptr; // a child, while it normalises
};
