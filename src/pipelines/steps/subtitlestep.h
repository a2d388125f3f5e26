#pragma once

#include "core/downloadkind.h"
#include "pageanalysis/ytdlpstream.h"
#include "pipelines/steps/jobstep.h"
#include "pipelines/steps/stepffmpeg.h"
#include "pipelines/steps/subtitleplan.h"
#include "pipelines/transferoptions.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class CancelToken;
class JobTemporaries;
class Reporter;
class TransferJob;
struct ExtrasChoice;
struct SponsorFinding;
struct YtdlpPick;

// What the subtitle step does: the files to fetch, with the headers of the
// media's own stream, and how they go with the result.
struct SubtitleTask {
    QList<SubtitleSource> sources;
    std::optional<YtdlpStream> headerSource; // the picked stream: its headers and cookies
    DownloadKind kind = DownloadKind::Video;
    bool beside = false; // beside even where the result could hold them
    bool only = false;   // no media: the files are the result
    // What the result keeps of the video's times: the cues are moved to it.
    std::optional<Section> section;
    std::shared_ptr<const SponsorFinding> sponsor; // read once the step starts
};

// The chosen subtitles: fetched by our own transfer while the steps before
// run (from getReady), then embedded as soft tracks with their language set
// (MP4/M4V mov_text, Matroska SRT or WebVTT, WebM WebVTT), or converted to
// SRT and written beside the result as Title.LANG.srt. A subtitle that
// cannot be had is logged and left out; the media always goes on, also
// when embedding fails.
class SubtitleStep : public JobStep {
    Q_OBJECT
public:
    static constexpr qint64 kSubtitleBytes = 8LL << 20;

    SubtitleStep(Reporter &reporter, CancelToken &token, JobTemporaries &temporaries,
                 QString ffmpeg, SubtitleTask task, QObject *parent);
    ~SubtitleStep() override;

    void getReady() override;
    void stop() override;

protected:
    void start(const StepInput &input) override;

private:
    struct Fetched {
        SubtitleSource source;
        QString path;
    };
    void fetchNext();
    void place();
    void embed(SubtitleForm form);
    void writeBeside();
    void convertNext();
    // Each fetched file as SRT with its cues moved to the result's times.
    void retimeNext();
    void done(const QString &path);

    Reporter &reporter_;
    CancelToken &token_;
    JobTemporaries &temporaries_;
    StepFfmpeg ffmpeg_;
    const SubtitleTask task_;
    QList<SubtitleSource> pending_;
    QList<Fetched> fetched_;
    QStringList written_; // beside: the files placed
    TransferJob *transfer_ = nullptr;
    bool fetching_ = false;
    bool waiting_ = false; // start() came before the fetches ended
    bool stopped_ = false;
    bool retimed_ = false;
    QList<Fetched> toRetime_;
    StepInput input_;
};

// The subtitle step of a download, as its choice asks, with the picked
// stream's subtitles; null when it asks for none or none can be had (said
// in the log). With subtitlesOnly there is always one: its result is the job's.
SubtitleStep *MakeSubtitleStep(Reporter &reporter, CancelToken &token, JobTemporaries &temporaries,
                               const QString &ffmpeg, const ExtrasChoice &choice,
                               const std::optional<YtdlpPick> &pick, DownloadKind kind,
                               std::shared_ptr<const SponsorFinding> sponsor, QObject *parent);
