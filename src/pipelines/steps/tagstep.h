#pragma once

#include "pipelines/steps/jobstep.h"

#include <QStringList>

class CancelToken;
class CoverFetch;
class JobTemporaries;
class Reporter;

// The page's picture as the cover of an audio result: fetched and scaled
// while the sound converts (from getReady()), embedded once the sound is in
// and its final name carries tags. Cancel then leaves out only the cover:
// the sound is complete.
class TagStep : public JobStep {
    Q_OBJECT
public:
    // candidates: the page's pictures, best first (ThumbnailCandidates).
    TagStep(Reporter &reporter, CancelToken &token, JobTemporaries &temporaries, QString ffmpeg,
            QStringList candidates, QObject *parent);

    void getReady() override;
    void stop() override;

protected:
    void start(const StepInput &input) override;

private:
    void embed(const StepInput &input);

    Reporter &reporter_;
    CancelToken &token_;
    JobTemporaries &temporaries_;
    const QString ffmpeg_;
    const QStringList candidates_;
    CoverFetch *cover_ = nullptr; // a child; none when the cover could not be started
};
