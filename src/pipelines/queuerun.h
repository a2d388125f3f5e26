#pragma once

#include "core/joblockwait.h"
#include "core/jobresult.h"
#include "core/queueitem.h"
#include "media/ffmpegrunner.h"
#include "pageanalysis/pagecheck.h"
#include "pipelines/itemreporter.h"
#include "pipelines/jobsettings.h"

#include <QElapsedTimer>
#include <QObject>

#include <memory>

class DownloadJob;
class YtdlpBatch;

// A page's answer is used for its videos this long; later ones read the
// page again, since stream addresses expire.
inline constexpr qint64 kAnswerFreshMs = 5 * 60 * 1000;

// A check's answer about one video, handed to a run that starts from it
// without a check of its own: a page of several videos just listed, or the
// check a front end has just made.
struct CheckedPage {
    QString title;
    QList<Quality> qualities;
    std::optional<YtdlpFound> found;
};

// One attempt at one queued item, with parts of its own: its page is checked
// again (stream addresses expire), its quality picked from the fresh list, and the
// download runs on a DownloadJob built as the front ends build it. Ends with
// exactly one finished(), from the event loop; destroyed before that, it
// stops at once without one (its check and job end, its files go).
class QueueRun : public QObject {
    Q_OBJECT
public:
    QueueRun(QueueItem item, JobSettings settings, QObject *parent = nullptr);
    ~QueueRun() override;

    // The check's answer about this item's video, when the page was checked
    // a moment ago: the run starts from it without a check of its own.
    void startFrom(const CheckedPage &page);
    void start();
    // As start(), but read ahead of the item's turn: the run checks its page
    // and then waits, shown as waiting, until grant() gives it its place
    // among the downloads that run at once. start() and startFrom() grant it.
    void readAhead();
    void grant();
    bool granted() const { return granted_; }
    // Where the check's yt-dlp reads the page among other items' (the queue's).
    void setYtdlpBatch(YtdlpBatch *batch) { pageCheck_.setYtdlpBatch(batch); }
    // As Cancel: the check or the job stops, and finished() says Cancelled.
    void cancel();

    ItemReporter &reporter() { return reporter_; }
    // The running download; null before the job starts and after it ends.
    DownloadJob *job() { return job_.get(); }
    ItemState phase() const { return phase_; }

signals:
    void phaseChanged(ItemState phase);
    // The title the item's file is named by, once the check has found it.
    void titleFound(const QString &title);
    // An item added as a whole page found several videos there: the run
    // ends with this instead of finished(), for the queue to add them.
    void entriesFound(const QList<YtdlpEntry> &entries);
    // The item's check read its list (pageUrl) to find its video there: the
    // answer, for the list's other videos.
    void listRead(const QString &pageUrl, const QList<YtdlpEntry> &entries);
    void finished(const JobResult &result);

private:
    void check();
    // What the check reads: the item's page, or its video's own address in its list.
    QString address() const;
    void checked(const CheckResult &result);
    // The qualities are known (from the check or a fresh answer): to the job.
    void chooseQuality();
    // Granted after the check: on to the job, or the page read again when its answer is old.
    void proceed();
    void startJob();
    void setPhase(ItemState phase);
    // Downloading or Converting, from the phase the job's running step reports.
    void followJob(JobPhase phase);
    void fail(CauseKind kind, const QString &cause);
    void finish(const JobResult &result);

    // queuerun_history.cpp: the history. Ends the run as skipped when the
    // item's video is there already and the settings skip it.
    bool skipDownloaded();
    void recordDownload(const JobResult &result);
    QString formatText() const; // the item's format row, as the history keeps it

    QueueItem item_;
    const JobSettings settings_;
    ItemReporter reporter_;
    PageCheck pageCheck_;
    FfmpegRunner runner_;
    JobLockWait lockWait_;
    std::unique_ptr<DownloadJob> job_;
    ItemState phase_ = ItemState::Waiting;
    int checks_ = 0;
    int quality_ = -1;
    // What the job is built from: the check's results, or a fresh answer's.
    QList<Quality> qualities_;
    std::optional<YtdlpFound> found_;
    QString title_;
    bool ended_ = false;
    bool granted_ = true;
    bool parked_ = false;     // checked, waiting for grant()
    QElapsedTimer checkedAt_; // when the answer the job would use came
};
