#pragma once

#include "core/jobresult.h"
#include "core/queueitem.h"
#include "media/audiotagwriter.h"
#include "pageanalysis/ytdlpformats.h"
#include "pipelines/albumbalance.h"
#include "pipelines/albumbook.h"
#include "pipelines/itemreporter.h"
#include "pipelines/jobtemporaries.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <memory>
#include <optional>

class CoverFetch;
class QThread;

// What completing an album does to its delivered files.
struct AlbumWork {
    QStringList files;  // in the album's order
    QList<int> numbers; // each file's track number, from 1
    int total = 0;      // the album's tracks, delivered or not
    AlbumTags album;    // title and artist (empty: the tracks' own when all agree)
    QString cover;      // the page's picture as a JPEG, for every track; empty: none
    bool tags = true;   // album, album artist, track n/N
    bool replayGain = false;
    bool trackGain = false; // with replayGain: each file's own track gain too (pieces of a split)
    QString ffmpeg;         // decodes what libsndfile does not
    // Loudness mode: the tracks encoded again with one gain (sources: their downloads).
    std::optional<BalanceWork> balance;
};

struct AlbumOutcome {
    QStringList log;      // what went wrong with single files
    QString summary;      // "album: 3 tracks, album gain -4.21 dB"
    QStringList replaced; // files encoded again: another file under the same name
    bool cancelled = false;
};

// Tags every file with its place in the album and, for ReplayGain, the
// album's gain and peak measured over all of them (MeasureAlbum), beside
// each file's track gain. Blocks: for a worker thread.
AlbumOutcome FinishAlbum(const AlbumWork &work, const std::atomic_bool &cancelled);

// FinishAlbum on a thread of its own: finished() on the GUI thread, once.
// Destroyed while it runs, it stops between blocks and waits for its
// thread; what it had not written yet is left as it was.
class AlbumRun : public QObject {
    Q_OBJECT
public:
    explicit AlbumRun(AlbumWork work, QObject *parent = nullptr);
    ~AlbumRun() override;
    void start();

signals:
    void finished(const AlbumOutcome &outcome);

private:
    const AlbumWork work_;
    std::unique_ptr<QThread> thread_;
    std::atomic_bool cancelled_{false};
    AlbumOutcome outcome_; // the thread's, read once it has ended
};

// The queue's albums: the videos of one list queued as audio (two or more)
// are one album. Each track's end is recorded beside the queue; once the
// last has ended (done, failed or skipped) the album is completed over the
// files that arrived, one album at a time, and its record goes. A record
// left by a run that was killed is completed when the queue loads.
class AlbumFinish : public QObject {
    Q_OBJECT
public:
    // folder, queue: as AlbumBook takes them.
    AlbumFinish(const QString &folder, const QString &queue, QObject *parent = nullptr);
    ~AlbumFinish() override;

    // The queue's items of a list were made: tracks in the page's order.
    void listed(const QueueItem &page, const AudioOptions &audio, const QList<QueueItem> &tracks,
                const QList<YtdlpEntry> &entries);
    // An item ended (items: the queue's, after it).
    void ended(qint64 item, const JobResult &result, const QList<QueueItem> &items);
    // The queue was loaded: albums whose tracks have all ended are completed.
    void loaded(const QList<QueueItem> &items);
    // Where the item keeps its download, when it is a track of an album in
    // loudness mode; empty otherwise.
    QString keptDownload(qint64 item);
    bool busy() const { return run_ != nullptr || cover_ != nullptr; }

signals:
    // The album's line, told as the log of the item that completed it.
    void said(qint64 item, const QString &line);
    void idle(); // an album was completed and none runs now

private:
    // Completes the album when every track has ended.
    void check(AlbumRecord &album, const QList<QueueItem> &items);
    void next();
    // The work is known: the page's picture first, when it has one.
    void fetchCover(AlbumWork work, const QStringList &candidates);
    void startRun(AlbumWork work);
    void runEnded(const AlbumOutcome &outcome);

    AlbumBook book_;
    ItemReporter reporter_; // the cover's fetch, whose lines become the album's
    JobTemporaries temporaries_;
    CoverFetch *cover_ = nullptr; // a child while the page's picture is fetched
    std::deque<qint64> waiting_;  // albums to complete, after the running one
    std::unique_ptr<AlbumRun> run_;
    qint64 running_ = 0; // the album run_ completes
    qint64 teller_ = 0;  // the item whose end completed it
};
