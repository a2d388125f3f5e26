#pragma once

#include "core/extraschoice.h"
#include "media/ffmpegrunner.h"
#include "pipelines/steps/jobstep.h"
#include "pipelines/steps/sponsorplan.h"
#include "pipelines/steps/stepffmpeg.h"

#include <QString>

#include <memory>
#include <optional>

class CancelToken;
class JobTemporaries;
class ReleaseFetch;
class Reporter;
struct YtdlpPick;

// What the sponsor step does: whose segments it asks for, of which
// categories, at which API, and whether it cuts them itself (a download
// kept as it is, the sound kept as downloaded) or leaves that to the
// conversion.
struct SponsorTask {
    SponsorChoice choice;
    QString videoId;
    double duration = 0;
    std::optional<Section> section; // cut together with the segments when the step cuts
    bool cutsItself = false;
};

// The sponsor segments of a video: asked of the segment API (the thread's
// network context, 5 s at most, a bounded answer read strictly) from
// getReady, while nothing else runs yet. Marked, they become chapters (the
// chapter step merges them with the video's); cut, the conversion leaves
// them out exactly, or this step cuts the download at its key frames
// without encoding again. An API that fails, is silent for 5 s or lists
// nothing leaves the video as it is, said in the log.
class SponsorStep : public JobStep {
    Q_OBJECT
public:
    static constexpr int kLookupMs = 5000;
    static constexpr qint64 kAnswerBytes = 512 * 1024;

    SponsorStep(Reporter &reporter, CancelToken &token, JobTemporaries &temporaries, QString ffmpeg,
                SponsorTask task, QObject *parent);
    ~SponsorStep() override;

    // What the steps after this one read once it has ended.
    std::shared_ptr<const SponsorFinding> finding() const { return finding_; }

    void getReady() override;
    void stop() override;

protected:
    void start(const StepInput &input) override;

private:
    void looked(const QByteArray &body, const QString &cause, int status);
    void go();
    void cut(const QList<Section> &spans);
    void pass();

    Reporter &reporter_;
    CancelToken &token_;
    JobTemporaries &temporaries_;
    StepFfmpeg ffmpeg_;
    const SponsorTask task_;
    std::shared_ptr<SponsorFinding> finding_;
    ReleaseFetch *lookup_ = nullptr;
    bool looked_ = false;
    bool waiting_ = false; // start() came before the answer
    StepInput input_;
};

// Makes the conversion cut what the finding cuts, exactly: the section
// without the segments as one filter graph of the streams the probe found,
// the row's own -vf and -af moved to its ends; the section alone while the
// finding holds no segments.
void SponsorConvertAdjust(const SponsorFinding &finding, const std::optional<Section> &section,
                          bool hasVideo, bool hasAudio, Conversion &conversion);

// The sponsor step of a download when its choice asks for one and the API
// knows the video (said in the log when it does not); null otherwise.
SponsorStep *MakeSponsorStep(Reporter &reporter, CancelToken &token, JobTemporaries &temporaries,
                             const QString &ffmpeg, const SponsorChoice &choice,
                             const std::optional<YtdlpPick> &pick,
                             const std::optional<Section> &section, bool cutsItself,
                             QObject *parent);
