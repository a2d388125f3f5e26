#pragma once

#include "core/canceltoken.h"
#include "core/extraschoice.h"
#include "core/jobresult.h"
#include "core/ytdlpoptions.h"
#include "pageanalysis/ytdlpstream.h"
#include "pipelines/jobtemporaries.h"
#include "pipelines/transferoptions.h"
#include "pipelines/ytdlppick.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class JobProgress;

// What the fetch step of a job is to do: bring the chosen stream to target.
struct FetchTask {
    QByteArray url;                // the address of a stream-map quality (no pick)
    std::optional<YtdlpPick> pick; // a quality found by yt-dlp, fetched instead of url
    QString target;                // the download's name
    // A queued item's download is kept between attempts: its finished files
    // are recorded complete, so that a later attempt does not fetch them again.
    bool keepPartials = false;
    TransferOptions transfer; // retries, resume and connections
    YtdlpUserOptions ytdlp;   // the user's cookie options for every yt-dlp call
    QString ffmpeg;           // the ffmpeg of the probe and the merge
    // Only this part, where yt-dlp fetches the format itself (see
    // YtdlpFetchesItself); the other strategies fetch the whole.
    std::optional<Section> section = std::nullopt;
};

// Whether MakeFetch hands this pick to yt-dlp's own download (a format our
// transfer, the pair or the HLS fetch does not speak).
bool YtdlpFetchesItself(const YtdlpPick &pick);

// One way of fetching (our own transfer, a picture-and-sound pair merged by
// ffmpeg, yt-dlp's own download). start() returns at once; finished() comes
// exactly once: Done with the task's target, Failed with its cause and kind,
// or Cancelled once the job's token has fired. Stream addresses expire (403,
// 410): yt-dlp reads the page again, once per fetch, and the refused part
// starts over on the fresh address.
class FetchStrategy : public QObject {
    Q_OBJECT
public:
    FetchStrategy(JobProgress &progress, CancelToken &token, JobTemporaries &temporaries,
                  FetchTask task, QObject *parent);

    void start();

signals:
    void finished(const JobResult &result);

protected:
    using Next = std::function<void()>;

    virtual void begin() = 0;

    // One stream through our own transfer to target; stream: the yt-dlp
    // format being fetched, whose headers go to its own origin. A body of
    // undeclared length is kept only when ffmpeg reads it as media.
    void transfer(const QString &url, const QString &target, const YtdlpStream *stream, Next next);
    // Reads the page again and hands the fresh video (its formats already in
    // fresh_) to resume, which returns false when the page no longer offers
    // what was refused.
    void readPageAgain(const QString &formats, int status,
                       std::function<bool(const QJsonObject &video)> resume);
    bool extractedAgain() const { return extractedAgain_; }
    // The stream as it stands now: the fresh one once yt-dlp has read the page again.
    const YtdlpStream &current(const YtdlpStream &stream) const;
    bool hasFresh(const QByteArray &formatId) const { return fresh_.count(formatId) != 0; }
    void recordComplete(const QString &path);

    // The bar over a pair's two streams: bytes of the parts before the
    // running one and the expected bytes of those after it; no span when
    // the sound's size is unknown (each part then runs the bar alone).
    struct Span {
        bool on = false;
        qint64 before = 0;
        qint64 after = 0;
        int reached = 0; // the bar never goes back within the pair
    };
    void setSpan(const Span &span) { span_ = span; }
    Span &span() { return span_; }

    void showProgress(int percent);
    // Runs a part: whatever it throws fails the fetch with its text and kind.
    void step(const Next &body);
    bool stopIfCancelled();
    void succeed();
    void fail(CauseKind kind, const QString &cause);
    void end(const JobResult &result);

    JobProgress &progress_;
    CancelToken &token_;
    JobTemporaries &temporaries_;
    const FetchTask task_;

private:
    void extractAgain(const YtdlpStream &refused, int status, const QString &target, Next next);
    void checkMedia(const QString &url, const QString &target, const Next &next);
    void transferProgress(qint64 received, qint64 total);

    std::map<QByteArray, YtdlpStream> fresh_; // by format id, after reading the page again
    bool extractedAgain_ = false;
    bool ended_ = false;
    Span span_;
};

// The strategy the task asks for: a whole http(s) stream through our own
// transfer, a picture-and-sound pair through it (or our HLS fetch, for an
// HLS side) and ffmpeg's merge, a whole
// HLS stream through our own segment fetch (HlsFetch, which leaves live and
// DRM playlists to yt-dlp), anything else through yt-dlp. A child of parent.
FetchStrategy *MakeFetch(JobProgress &progress, CancelToken &token, JobTemporaries &temporaries,
                         FetchTask task, QObject *parent);
