#pragma once

#include "core/audiooptions.h"
#include "core/canceltoken.h"
#include "core/downloadkind.h"
#include "core/extraschoice.h"
#include "core/jobprogress.h"
#include "core/jobresult.h"
#include "core/quality.h"
#include "core/reporter.h"
#include "core/ytdlpoptions.h"
#include "pipelines/jobtemporaries.h"
#include "pipelines/transferoptions.h"
#include "pipelines/ytdlppick.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FfmpegRunner;
class JobStep;
class SubtitleStep;
struct SponsorFinding;
struct StepInput;

// What one Download asks for, taken whole when the job is made: changing the
// window's lists later does not reach it.
struct DownloadRequest {
    DownloadKind kind = DownloadKind::Video;
    Quality quality;  // the chosen one; its url is fetched unless pick says otherwise
    QString fileName; // the chosen name: folder, title and the quality's extension
    QString folder;   // the user's folder
    // Video: row of the video conversion list (-1 or 0: keep as downloaded).
    // Audio: row of the audio format list (-1: none chosen).
    int row = -1;
    bool normalize = false; // Audio: normalise when the row admits it
    AudioOptions audio;     // the mode and tagging
    QString pageUrl;        // the watch page, the result's comment tag
    // A quality found by yt-dlp, fetched instead of quality.url: a whole http(s)
    // stream through our own transfer, a picture-and-sound pair through it and
    // ffmpeg's merge, anything else through yt-dlp.
    std::optional<YtdlpPick> pick;
    TransferOptions transfer; // retries, resume and connections
    YtdlpUserOptions ytdlp;   // the user's cookie options for every yt-dlp call
    // A queued item's partial downloads are kept here between attempts and
    // continued; empty: the private temporary folder, removed at the end.
    QString partialFolder;
    // Subtitles (and what else the video carries) kept with the result.
    ExtrasChoice extras;
    // A track of an album in loudness mode: the download is kept here when
    // the job is done, to be encoded again with the album's gain.
    QString keepDownload;
};

// One Download, as a chain of steps each made with a value of its own and
// ending with its result, the next step taking that result as its input:
// fetch (FetchTask, by the strategy the quality asks for), then the JobSteps
// built from the request: convert (ConvertTask: "Video " or "Audio only "
// through the runner), normalise (NormalizeTask), tag (the cover of an audio
// result) and place (the result under a free name in the user's folder); a
// step the request does not ask for is left out. Driven by the event loop: start() returns at once,
// the steps run in slots and show their progress through the job's JobProgress, and finished()
// comes exactly once, always from the event loop, whatever the ending. A step's JobError is the
// Failed result's cause. The job's temporary files are gone when it ends.
class DownloadJob : public QObject {
    Q_OBJECT
public:
    DownloadJob(Reporter &reporter, FfmpegRunner &runner, DownloadRequest request,
                QObject *parent = nullptr);
    // A job destroyed before its end stops at once, without finished(): its
    // transfer aborts, its children end, its temporary files go.
    ~DownloadJob() override;

    void start();

    // The user's normalise box while the job runs: it reaches an audio job
    // whose row admits normalisation, until its normalisation begins.
    void setNormalize(bool on);
    bool normalizes() const { return normalizeNow_; }

public slots:
    // Fires the job's cancel token: the running step stops and the job ends
    // Cancelled (or Done, when the file was complete before the step heard it).
    void cancel();

signals:
    void finished(const JobResult &result);

private:
    using Next = std::function<void()>;

    // downloadjob.cpp: the chain
    // The download's name and the steps after the fetch, as the request asks.
    void prepare();
    // An audio job whose row admits normalisation: the user's box reaches it.
    bool admitsNormalize() const;
    // Null when the request asks for no subtitles.
    SubtitleStep *makeSubtitleStep(std::shared_ptr<const SponsorFinding> sponsor = nullptr);
    // The result's tags: the title, the page's address and what yt-dlp read.
    AudioTags tagsOf(const QString &title) const;
    void fetched();
    // Runs the chain's step at, given input; its outcome goes to the next one
    // or, from the last or when not Done, ends the job.
    void runStep(std::size_t at, const StepInput &input);
    // Runs a part of the job: whatever it throws fails the job with its text and kind.
    void step(const Next &body);
    // True (and the job ended Cancelled) when the token has fired.
    bool stopIfCancelled();
    void fail(CauseKind kind, const QString &cause);
    void finish(const JobResult &result);
    void halt();

    // downloadjob_fetch.cpp: the fetch, by the strategy the quality asks for
    void fetch();
    // The download's name in the request's partial folder, stable from one
    // attempt to the next; ext as the private folder's name would have it.
    QString partialPath(const QString &ext) const;
    bool usesPartials() const { return !request_.partialFolder.isEmpty(); }
    // The item is done: its partial downloads go.
    void removePartials();

    Reporter &reporter_;
    JobProgress progress_;
    FfmpegRunner &runner_;
    const DownloadRequest request_;
    CancelToken token_;
    JobTemporaries temporaries_;
    std::vector<JobStep *> steps_; // children, in the order they run
    bool finished_ = false;

    QString download_; // the fetched stream, in the private folder
    QString final_;    // the name the result is to have in the user's folder, as first planned
    // The section is fetched by yt-dlp (--download-sections): nothing cuts it again.
    bool sectionFetched_ = false;
    bool normalizePlanned_ = false; // the request and its row ask for normalisation
    bool normalizeNow_ = false;     // the plan, then the user's box, until normalisation begins
};
