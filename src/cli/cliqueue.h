#pragma once

#include "cli/cliargs.h"
#include "cli/interruptwatch.h"
#include "cli/queueview.h"
#include "core/audiooptions.h"
#include "core/ytdlpoptions.h"
#include "pipelines/downloadqueue.h"
#include "pipelines/transferoptions.h"

#include <QEventLoop>
#include <QLockFile>
#include <QSet>

// tavrix-cli's queue: several addresses, batch files and whole playlists
// run through the engine's DownloadQueue, saved in cli-queue.json so that an
// interrupted run can be listed (queue) and continued (resume). One
// tavrix-cli process runs that queue at a time; a second one waits.
class CliQueue {
public:
    struct Setup {
        QString folder; // where new items go
        AudioOptions audio;
        TransferOptions transfer;
        YtdlpUserOptions ytdlp;
        QByteArrayList removalList;
    };
    CliQueue(const CliOptions &options, InterruptWatch &watch, Setup setup);

    // The exit code. checked: the videos of the one address, when the
    // caller has just checked its page and found several.
    int download(const QList<YtdlpEntry> &checked = {});
    int resume();
    // The saved queue, read only (another tavrix-cli may be running it).
    static int list(const CliOptions &options);

    static QString FileName() { return QStringLiteral("cli-queue.json"); }

private:
    // Reads the addresses of the command line and the batch file; false (a
    // usage error, said) when the batch file cannot be read.
    bool addresses(QStringList *urls);
    // The lock, waited for while another tavrix-cli holds it; false, said,
    // when it cannot be made or a signal came.
    bool takeLock();
    // The lock, then the saved queue; false, said, when either cannot be had.
    bool open();
    int notOpened(); // the exit code when open() failed
    int run();
    void show(bool force);
    void itemEnded(qint64 id, const JobResult &result);
    int conclude();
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
    QEventLoop loop_;
};
