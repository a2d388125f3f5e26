#pragma once

#include "cli/cliargs.h"
#include "cli/interruptwatch.h"
#include "cli/queueview.h"
#include "core/audiooptions.h"
#include "core/reporter.h"
#include "core/ytdlpoptions.h"
#include "pipelines/downloadqueue.h"
#include "pipelines/transferoptions.h"

#include <QLockFile>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>

// tavrix-cli's queue: several addresses, batch files and whole playlists
// run through the engine's DownloadQueue, saved in cli-queue.json so that an
// interrupted run can be listed (queue) and continued (resume). One
// tavrix-cli process runs that queue at a time; a second one waits. The
// waits go on from the event loop.
class CliQueue {
public:
    struct Setup {
        QString folder; // where new items go
        AudioOptions audio;
        TransferOptions transfer;
        YtdlpUserOptions ytdlp;
        QByteArrayList removalList;
        HistoryUse history; // what is skipped and recorded
    };
    // done: the exit code of a run that went on from the event loop.
    CliQueue(const CliOptions &options, InterruptWatch &watch, Setup setup,
             std::function<void(int)> done);

    // The exit code, or ExitLater when the run goes on and ends with done.
    // checked: the videos of the one address, when the caller has just
    // checked its page and found several.
    int download(const QList<YtdlpEntry> &checked = {});
    // The interrupted items go on and the failed ones are tried again.
    int resume();
    // Every item of the saved queue goes, with what it kept.
    int clear();

    // One video whose page the caller has just checked, run as an item of
    // the queue but shown as a job of its own: what it reports goes to
    // follower, lines meant for the user to say, and its end to ended (the
    // exit code). A paused item of the same page and choices (left by a
    // run that was killed) is resumed in place of a new one, from what its
    // partial files hold; the item leaves the queue when it ends.
    struct Single {
        Reporter *follower = nullptr;
        std::function<void(const QString &)> say;
        std::function<int(const JobResult &)> ended;
    };
    int downloadOne(const QueueItem &item, const CheckedPage &checked, Single single);

    // The saved queue, read only (another tavrix-cli may be running it).
    static int list(const CliOptions &options);

    static QString FileName() { return QStringLiteral("cli-queue.json"); }

private:
    // Reads the addresses of the command line and the batch file; false (a
    // usage error, said) when the batch file cannot be read.
    bool addresses(QStringList *urls);
    // The lock (waited for when another run holds it), the saved queue, then then().
    int open(std::function<int()> then);
    int opened();
    int cannotLock(); // says why the lock cannot be made; the exit code
    int notOpened();  // the exit code when the lock or the saved queue could not be had
    void add(const QStringList &urls, const QList<YtdlpEntry> &checked);
    void lockTick();
    int run();
    void show(bool force);
    void itemEnded(qint64 id, const JobResult &result);
    int conclude();
    // Interrupted before or while waiting for the lock: nothing ran.
    int stopped();
    // A line for the user: the single job's own, or the queue's view.
    void say(const QString &line);
    // The single job's end, with its item gone from the queue.
    int singleEnded(qint64 id, const JobResult &result);
    QJsonObject itemJson(const QueueItem &item, const QString &status) const;

    const CliOptions &options_;
    InterruptWatch &watch_;
    const Setup setup_;
    QueueView view_;
    QLockFile lock_;
    DownloadQueue queue_;
    QSet<qint64> mine_;                       // the items of this run
    QList<QPair<QString, QString>> failures_; // name, cause
    int done_ = 0;
    bool setAside_ = false; // the saved queue was unreadable and set aside
    QString saveFailure_;   // the first failed save's cause
    std::function<void(int)> ended_;
    std::function<int()> afterLock_;
    QTimer lockWait_;      // pauses between attempts at a lock another run holds
    bool waiting_ = false; // the run goes on until the queue is idle
    Single single_;        // set: one video shown as a job of its own
    qint64 one_ = 0;       // that video's item
    QObject self_;         // the receiver of the queue's signals
};
