#pragma once

#include "core/audiooptions.h"
#include "core/canceltoken.h"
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

#include <functional>
#include <optional>

class CoverFetch;
class FfmpegRunner;
class Normalizer;

// What one Download asks for, taken whole when the job is made: changing the
// window's lists later does not reach it.
struct DownloadRequest {
    enum class Kind { Video, Audio };
    Kind kind = Kind::Video;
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
};

// One Download, as a chain of steps each started with a value of its own
// and ending with its result, the next step taking that result as its
// input: fetch (FetchTask, by the strategy the quality asks for), convert
// (ConversionSpec: "Video " or "Audio only " through the runner), normalise
// (NormalizeTask), tag (the cover of an audio result) and place (the result
// under a free name in the user's folder); a step the request does not ask
// for is left out. Driven by the event loop: start() returns at once, the
// steps run in slots and show their progress through the job's JobProgress,
// and finished() comes exactly once, always from the event loop, whatever the
// ending. A step's JobError is the Failed result's cause. The job's temporary
// files are gone when it ends.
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
    void prepare();
    // The result's tags: the title, the page's address and what yt-dlp read.
    AudioTags tagsOf(const QString &title) const;
    void fetched();
    // Has ffmpeg describe path, then goes on with its report (a step) unless
    // the job was cancelled meanwhile.
    void probe(const QString &path, std::function<void(const QByteArray &report)> then);
    void convert(const QByteArray &report);
    void converted(const JobResult &result);
    void normalize(const QString &converted);
    // The result of the last step that ran, with its cover when it has one.
    void tag(const QString &result);
    // Moves from (the download, or the converted result) to its final name.
    void place(const QString &from);
    // Runs a step: whatever it throws fails the job with its text and kind.
    void step(const Next &body);
    // True (and the job ended Cancelled) when the token has fired.
    bool stopIfCancelled();
    void fail(CauseKind kind, const QString &cause);
    void finish(const JobResult &result);
    void halt();

    // downloadjob_audio.cpp: the "Original audio" row's container, chosen by
    // the codec of the probe's "Audio:" line.
    void keepSoundAsIs(const QString &audioLine);
    // The page's picture as the cover of an audio result, fetched while the
    // sound converts and embedded once it is in.
    void startCover();
    void embedCover(const QString &result);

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
    QMetaObject::Connection conversion_; // the runner's end, while it converts for us
    CoverFetch *cover_ = nullptr;        // a child; none when the result gets no cover
    Normalizer *normalizer_ = nullptr;   // a child, while it normalises
    bool finished_ = false;

    // What the steps are given, set when the job starts.
    QString download_;      // the fetched stream, in the private folder
    QString converted_;     // what the converter writes
    QString normalized_;    // what the normaliser writes
    QString final_;         // the name the result is to have in the user's folder
    QString options_;       // the conversion's arguments; unused when the download is kept
    QStringList metadata_;  // the conversion's -metadata arguments
    QString encodeOptions_; // the audio row's ffmpeg options, for the normaliser's encode
    AudioTags tags_;
    qint32 duration_ = 0; // the download's length in whole seconds, once probed
    bool converts_ = false;
    bool normalizePlanned_ = false; // the request and its row ask for normalisation
    bool encodePending_ = false;    // the converter only decodes: the normaliser encodes
    bool normalizeNow_ = false;     // the plan, then the user's box, while the job converts
};
