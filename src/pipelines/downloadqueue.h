#pragma once

#include "core/jobresult.h"
#include "core/queueitem.h"
#include "pageanalysis/ytdlpbatch.h"
#include "pageanalysis/ytdlpformats.h"
#include "pipelines/albumfinish.h"
#include "pipelines/jobsettings.h"
#include "pipelines/queuerun.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <map>
#include <memory>

class DownloadJob;
class QueueRun;

// The download queue both front ends share: an ordered list of items, run
// on DownloadJob a few at a time, saved after every change of state so that
// a restart (or a crash) finds the unfinished ones. Each running item has
// its own reporter, check, runner and normaliser; its partial downloads are
// kept in its own folder until it is done or removed. The pages of a few
// waiting items are read ahead of their turn, their yt-dlp reads gathered
// into shared runs (ytdlpBatch()); such an item stays Waiting until it runs.
class DownloadQueue : public QObject {
    Q_OBJECT
public:
    explicit DownloadQueue(QString stateFile, QObject *parent = nullptr);
    ~DownloadQueue() override;

    // Reads the saved file: items that were running or waiting come back
    // Paused, partial folders of no item are removed. A warning (a damaged
    // file kept aside, a file that cannot be read) or empty.
    QString load();

    // Appends an item (its id is given here) as Waiting and starts it when
    // fewer than maxRunning() run. The id.
    qint64 add(QueueItem item);
    // The same for an item whose page the caller has just checked: it starts
    // from that answer without a check of its own. follower, when given, is
    // told everything the item's run reports (it must outlive the run): a
    // front end that shows the item as a job of its own.
    qint64 add(QueueItem item, const CheckedPage &checked, Reporter *follower = nullptr);
    // A page of several videos the caller has just checked (entries as the
    // check listed them): one item per video page.entries chooses (all when
    // empty), in page order. A video whose formats the answer holds starts
    // from that answer while it is fresh, without a check of its own. The
    // new ids; none when the selection names no video of the page.
    QList<qint64> addPage(QueueItem page, const QList<YtdlpEntry> &entries);
    void cancel(qint64 id);                // a running or unfinished item ends Cancelled
    void remove(qint64 id);                // stopped when it runs, gone with its partial files
    void remove(const QList<qint64> &ids); // the same for several, saved once
    void retry(qint64 id);                 // a failed or cancelled item waits again
    void resume(qint64 id);                // a paused item waits again
    // A paused item waits again, to start from a check just made, as add() takes it.
    void resumeFrom(qint64 id, const CheckedPage &checked, Reporter *follower = nullptr);
    void resumeAll();
    // Running items stop at once, their partial files kept; they and the
    // waiting ones become Paused.
    void pauseAll();
    void clearFinished(); // the Done items leave the list

    void setMaxRunning(int count); // 1 to 4
    int maxRunning() const { return maxRunning_; }

    // What the items that start after use: their transfer, their audio
    // unless they ask for their own, yt-dlp's options, the check's removal list.
    void setTransferOptions(const TransferOptions &options) { settings_.transfer = options; }
    void setAudioOptions(const AudioOptions &options) { settings_.audio = options; }
    void setYtdlpOptions(const YtdlpUserOptions &options) { settings_.ytdlp = options; }
    void setRemovalList(const QByteArrayList &list) { settings_.removalList = list; }
    void setHistory(const HistoryUse &history) { settings_.history = history; }

    const QList<QueueItem> &items() const { return items_; }
    const QueueItem *item(qint64 id) const;
    // Whether the item normalises its audio; a running one hears it before
    // its normalisation starts.
    void setNormalize(qint64 id, bool normalize);
    // The running item's download (the window's normalise box reaches it);
    // null when the item's job does not run.
    DownloadJob *runningJob(qint64 id);
    bool running() const { return !runs_.empty(); }
    // Where the items' checks have yt-dlp read their pages.
    const YtdlpBatch &ytdlpBatch() const { return ytdlpBatch_; }
    QString stateFile() const { return stateFile_; }

signals:
    void itemAdded(qint64 id);
    void itemChanged(qint64 id);
    void itemRemoved(qint64 id);
    void itemStatus(qint64 id, const QString &text);
    void itemStep(qint64 id, const QString &caption);
    void itemPosition(qint64 id, int percent);
    void itemLog(qint64 id, const QString &line);
    // The transfer's own lines (retries, what an earlier attempt left), also in itemLog.
    void itemTransferLog(qint64 id, const QString &line);
    void itemFinished(qint64 id, const JobResult &result);
    void idle(); // nothing runs or waits
    void saveFailed(const QString &cause);

private:
    QueueItem *find(qint64 id);
    qint64 append(QueueItem item); // add() without the start
    void handOver(qint64 id, const CheckedPage &checked, Reporter *follower);
    void schedule();
    // ahead: its page is read now, its download waits for its turn.
    void startItem(QueueItem &item, bool ahead = false);
    void readAhead();
    int granted() const;
    void runEnded(qint64 id, const JobResult &result);
    // A run read the list at pageUrl: its other waiting videos take their part of the answer.
    void shareList(const QString &pageUrl, const QList<YtdlpEntry> &entries);
    // A whole page of several videos: the item gives way to one per chosen video.
    void expand(qint64 id, const QList<YtdlpEntry> &entries);
    // Inserts one item per chosen video at position; their ids.
    QList<qint64> insertVideos(qsizetype position, const QueueItem &page, const QList<int> &chosen,
                               const QList<YtdlpEntry> &entries);
    // Ends a run without its result; the item keeps its partial files.
    void drop(qint64 id);
    void changed(qint64 id); // state changed: saved at once
    void progressed(qint64 id);
    void save();
    void removeOrphanPartials() const;

    const QString stateFile_;
    QList<QueueItem> items_;
    YtdlpBatch ytdlpBatch_; // outlives the runs, whose checks read through it
    std::map<qint64, std::unique_ptr<QueueRun>> runs_;
    JobSettings settings_;
    int maxRunning_ = 2;
    qint64 lastId_ = 0;
    QTimer progressSave_; // at most one save a second for progress
    // Items whose page was checked a moment ago, by id: the answer and when it came.
    struct Fresh {
        CheckedPage page;
        qint64 listedAt = 0; // ms since the epoch
    };
    std::map<qint64, Fresh> fresh_;
    std::map<qint64, Reporter *> followers_;
    QString saveError_; // the last save's failure, said once

    // The videos of a list queued as audio make an album, completed once
    // the last of them has ended (pipelines/albumfinish.h).
    AlbumFinish albums_;
};
