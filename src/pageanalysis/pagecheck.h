#pragma once

#include "core/causekind.h"
#include "core/ytdlpoptions.h"
#include "pageanalysis/streammap.h"
#include "pageanalysis/videoextras.h"
#include "pageanalysis/ytdlpformats.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class CancelToken;
class Reporter;
class YtdlpBatch;
struct PageFetchResult;
struct YtdlpExtractResult;

// What yt-dlp said about the page of the last successful check.
struct YtdlpFound {
    QByteArray json;  // the listed video's own JSON, for a later --load-info-json
    QJsonObject info; // the same, parsed
    YtdlpMedia media;
    // A page (or playlist) of several videos: all of them, in order, and
    // which one media lists; -1 for a page of one video.
    QList<YtdlpEntry> entries;
    int entry = -1;
    // Subtitles, automatic captions and chapters of the listed video.
    VideoExtras extras;
};

enum class CheckStatus { Found, NotFound, Cancelled };

// How one check ended.
struct CheckResult {
    CheckStatus status = CheckStatus::NotFound;
    QString cause; // when not found: the last line the check logged, if any
    // Cancelled; UnsupportedPage when the page was refused as no watch page;
    // NoVideo for any other page that listed nothing.
    CauseKind kind = CauseKind::None;
    // Not found for a reason a second run cannot change: yt-dlp read a page
    // the stream map could not and answered with an error or nothing to
    // download. A stream-map page may list its streams on the next fetch.
    bool final = false;

    bool found() const { return status == CheckStatus::Found; }
};

// The page analysis: fetches a watch page, tests it, and extracts the title
// and the quality list with verified stream addresses. A check is a job of
// the event loop: start() returns at once and the check ends with exactly one
// finished(), never from inside start().
class PageCheck : public QObject {
    Q_OBJECT
public:
    explicit PageCheck(QObject *parent = nullptr);
    ~PageCheck() override;

    // Status texts, the "failure" notice and log lines go through it;
    // nothing is reported while it is null.
    Reporter *reporter = nullptr;

    // A request ends when nothing arrives for this long (connect or stall).
    int TimeoutMs = 15000;
    // Bounds in total time, however slowly the bytes arrive: one page fetch,
    // one reachability test, and one whole check (the front ends run the
    // check twice at most, so a Check Url ends within two minutes whatever
    // the server does).
    int FetchLimitMs = 30000;
    int TestLimitMs = 10000;
    int RunLimitMs = 55000;
    // Reachability tests that run at once: enough for one stream of every
    // known format in one round.
    int MaxParallelChecks = 16;
    // Of a page yt-dlp reads as several videos, the one whose qualities are
    // listed (counted from 0; past the end: the last).
    int EntryIndex = 0;
    // Set: the video of the list whose key (YtdlpEntry::key) this is, in
    // place of EntryIndex; a list that no longer holds it is not found, finally.
    QString EntryKey;
    // False: a page of several videos whose chosen video its answer names
    // only by an address ends the check found with the list alone (no
    // qualities, ytdlpFound() holding the entries), for a caller that queues
    // every video of it; the chosen video is not read.
    bool FollowEntry = true;

    // Starts a check of the page at address: up to eight attempts, each on a freshly
    // fetched page, until one lists a stream. When the first page fails the
    // page test or lists no stream, yt-dlp (when there is one) reads the
    // address instead. False, and nothing started, while a check runs.
    bool start(const QString &address);
    bool running() const { return running_; }

    // Ends a running check at once: requests in flight are aborted, a running
    // yt-dlp ends, and finished() reports Cancelled before this returns.
    void cancel();

    // Results of the last check that found something; empty after one that
    // did not.
    QString title() const { return QString::fromUtf8(title_); }
    // Each with its stream's address (yt-dlp's: the picture's, or the whole
    // stream's); entry i of ytdlpFound's qualities is quality i.
    const QList<Quality> &qualities() const { return qualities_; }
    // Set when yt-dlp found the qualities.
    const std::optional<YtdlpFound> &ytdlpFound() const { return ytdlp_; }
    // "stream map" or "yt-dlp": which analysis found the qualities.
    QString source() const;

    // The query parameters stripped from stream addresses (remove.cfg's
    // entries, read by the front end) and the user's options for every
    // yt-dlp call (ytdlp.cfg's, the command line's): for the checks that
    // start after.
    void setRemovalList(const QByteArrayList &list) { removalList_ = list; }
    void setYtdlpOptions(const YtdlpUserOptions &options) { ytdlpOptions_ = options; }
    // Set (a queue's, outliving the check): yt-dlp reads the address there,
    // among other checks' addresses, in place of a run of its own.
    void setYtdlpBatch(YtdlpBatch *batch) { ytdlpBatch_ = batch; }

signals:
    void finished(const CheckResult &result);

private:
    // The steps of one attempt, each continued by the end of the one before.
    void fetchPage();
    void onPage(const PageFetchResult &fetched);
    void examinePage(const QByteArray &page);
    void onAnswers(const QList<bool> &answers);
    // Asks yt-dlp about the address: for a page that failed the page test,
    // or (afterStreamMap) for a watch page whose first fetch listed nothing.
    void askYtdlp(bool afterStreamMap);
    void runYtdlp(const QString &address);
    void onYtdlp(const YtdlpExtractResult &result);
    void logEntries(bool followed);
    // The list is the answer: its entries, without a chosen video's qualities.
    void takeList(const YtdlpExtractResult &result);
    void takeVideo(const QJsonObject &info, const QByteArray &json);
    // The address is a video or a sound itself: one quality, the address,
    // in the shape yt-dlp's answer for it has, without asking yt-dlp.
    void takeDirect(const QByteArray &mediaType);
    void ytdlpFailed();
    void end(CheckStatus status);
    // Ends check number run after acceptPage refused its page.
    void refused(quint64 run);
    // The steps of the running check stop reporting to us; with cancel, they stop.
    void dropSteps(bool cancel);

    bool acceptPage(const QByteArray &page);
    void showStatus(const QString &text) const;
    void log(const QString &line);
    void logGivenUp();
    void showNoVideo() const;
    // True when a yt-dlp program is there to ask; when not, says so in the log.
    bool hasYtdlp();
    // Logs which yt-dlp reads the page, its version and its age, and keeps
    // the hint an old one earns when it fails on another site's page.
    void noteYtdlp();
    // yt-dlp's own line of failure, with that hint when there is one.
    QString withYtdlpHint(const QString &line) const;

    QByteArray title_; // cleaned title of the last accepted page
    QList<Quality> qualities_;
    QByteArrayList removalList_;
    YtdlpUserOptions ytdlpOptions_;
    YtdlpBatch *ytdlpBatch_ = nullptr;
    std::optional<YtdlpFound> ytdlp_;
    QString ytdlpHint_; // for the running check; empty: none is due

    // The running check.
    bool running_ = false;
    quint64 run_ = 0; // counts the checks, so a queued first step knows its own
    QString address_;
    int attempt_ = 0;
    QDeadlineTimer runEnd_{QDeadlineTimer::Forever}; // the check's time limit
    // Fired by cancel; every step of the check is its child and observes it.
    std::unique_ptr<CancelToken> cancel_;
    QByteArray page_; // the page of the current attempt
    StreamTests tests_;
    bool ytdlpAfterMap_ = false;
    bool ytdlpAsked_ = false;                  // a yt-dlp was there to ask
    std::optional<QList<YtdlpEntry>> entries_; // of a page of several videos
    int entry_ = 0;
    int nested_ = 0;   // lists within the chosen entry followed to their first video
    QString lastLine_; // the last line logged by the check
    bool final_ = false;
    bool refusedPage_ = false; // the notice of a refused page went out
    bool direct_ = false;      // the qualities are the address itself, read by no analysis
};
