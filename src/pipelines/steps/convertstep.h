#pragma once

#include "core/downloadkind.h"
#include "media/ffmpegrunner.h"
#include "pipelines/steps/jobstep.h"

#include "media/mediaprobe.h"

#include <QByteArray>
#include <QStringList>

#include <functional>

class CancelToken;
class JobProgress;
class JobTemporaries;
class Reporter;

// What the convert step does: ffmpeg's run (its input is the step's), and
// for the "Original audio" row the sound as downloaded, in the container the
// probe's "Audio:" line chooses, which also gives the final name its
// extension (that row has none of its own).
struct ConvertTask {
    Conversion conversion;
    DownloadKind kind = DownloadKind::Video; // Audio: the bar's text says the sound is extracted
    bool asDownloaded = false;
    QString asDownloadedNote; // logged when the sound stays as downloaded, when not empty
    // What only the probe's report decides, done to the conversion once the
    // step starts (the sponsor cut's filter graph); nothing when empty.
    std::function<void(const MediaReport &, Conversion &)> adjust;
};

// "Video " or "Audio only " through the runner, after the probe of what it
// converts (its length is the bar's whole).
class ConvertStep : public JobStep {
    Q_OBJECT
public:
    ConvertStep(Reporter &reporter, FfmpegRunner &runner, JobProgress &progress, CancelToken &token,
                JobTemporaries &temporaries, ConvertTask task, QObject *parent);
    // A step destroyed while ffmpeg runs for it ends the run.
    ~ConvertStep() override;

    void stop() override;

protected:
    void start(const StepInput &input) override;

private:
    void convert(const QByteArray &report);
    void converted(const JobResult &result);

    Reporter &reporter_;
    FfmpegRunner &runner_;
    JobProgress &progress_;
    CancelToken &token_;
    JobTemporaries &temporaries_;
    ConvertTask task_;
    QString finalName_;
    QMetaObject::Connection conversion_; // the runner's end, while it converts for us
};
