#pragma once

#include "core/audiooptions.h"
#include "pipelines/steps/jobstep.h"

#include <QStringList>

class CancelToken;
class CoverFetch;
class JobTemporaries;
class Reporter;

// The result's tags (WriteAudioTags: the same set whichever way the sound
// was made) and the page's picture as its cover: the picture fetched and
// scaled while the sound converts (from getReady()), both written once the
// sound is in and its final name carries tags. Cancel then leaves out only
// the cover: the sound is complete.
class TagStep : public JobStep {
    Q_OBJECT
public:
    // candidates: the page's pictures, best first (ThumbnailCandidates); none: no cover.
    TagStep(Reporter &reporter, CancelToken &token, JobTemporaries &temporaries, QString ffmpeg,
            AudioTags tags, QStringList candidates, QObject *parent);

    void getReady() override;
    void stop() override;
    // The cover embedded (a JPEG among the job's temporaries); empty: none.
    QString cover() const;

protected:
    void start(const StepInput &input) override;

private:
    void embed(const StepInput &input);

    Reporter &reporter_;
    CancelToken &token_;
    JobTemporaries &temporaries_;
    const QString ffmpeg_;
    const AudioTags tags_;
    const QStringList candidates_;
    CoverFetch *cover_ = nullptr; // a child; none when the cover could not be started
};
