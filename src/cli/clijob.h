#pragma once

#include "cli/cliargs.h"
#include "cli/clireporter.h"
#include "cli/interruptwatch.h"
#include "cli/progressview.h"
#include "core/audiooptions.h"
#include "core/jobresult.h"
#include "core/ytdlpoptions.h"
#include "pageanalysis/pagecheck.h"
#include "pipelines/jobsettings.h"
#include "pipelines/transferoptions.h"

#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <memory>

class CliQueue;

// One check or download command run on the window's engine: the same page
// check, and the download queue the window's Download goes through.
// Driven by the application's event loop: every wait (the check, the
// queue's lock, the download) goes on from a signal.
class CliJob {
public:
    explicit CliJob(const CliOptions &options);
    ~CliJob();

    // Starts the command; done(exit code) comes once, never from inside start().
    void start(std::function<void(int)> done);

private:
    // Each returns the exit code, or ExitLater when the command goes on from
    // the event loop.
    int run();
    int check();
    int download();
    // Several addresses, a batch file or a page of several videos: the queue.
    int queueDownload(const QList<YtdlpEntry> &checked = {});
    int resume();
    int clearQueue();
    // The download's folder, made when it is the default one; empty (with
    // *exitCode) when it does not exist.
    QString targetFolder(int *exitCode);

    // The check, and a second run when the first fails, as Check Url does,
    // then then(found). An interrupt during the check ends the program at once.
    int startUrls(std::function<int(bool)> then);
    void checkEnded(const CheckResult &result);
    // The download of the checked page into folder: the quality, then the
    // queue's item, which waits for the job lock and runs the job.
    int downloadChecked(const QString &folder);
    int jobEnded(const JobResult &result);
    // A step run from the event loop: errors end the command as run() ends it.
    int guarded(const std::function<int()> &step);
    // The command's end: code reported, unless it goes on later.
    void settle(int code);
    // transfer.cfg, ytdlp.cfg and remove.cfg, read once at the start with
    // the command line over them; their warnings go to standard error.
    void loadSettings();
    QString settingsFolder(); // cfg.txt's download folder
    // The process's speed limit: the command line's, else fileRate; queued:
    // downloads may run side by side and share it.
    void applyLimit(qint64 fileRate, bool queued);
    // The proxy: the command line's, else proxy.cfg's, else the environment's.
    void applyProxy();
    // The history, for downloads: a damaged one is set aside and said.
    void openHistory();
    // audio.cfg with what the command line says over it.
    AudioOptions audioOptions();

    // Ends a running check at once; a running download is the queue's to cancel.
    void cancel();
    bool interrupted() const { return watch_.signalNumber() != 0; }

    int failed(const QString &statusText, const QString &cause);
    int interruptedExit();
    QJsonObject report(const QString &status) const;

    const CliOptions &options_;
    InterruptWatch watch_;
    ProgressView view_;
    CliReporter reporter_;
    PageCheck pageCheck_;
    TransferOptions transferOptions_;
    YtdlpUserOptions ytdlpOptions_;
    QByteArrayList removalList_;
    HistoryUse history_;         // what was downloaded: skipped and recorded
    QString proxyProblem_;       // proxy.cfg names no usable proxy: the command does not run
    bool checking_ = false;      // a check runs
    bool checkRepeated_ = false; // the running check is the second run
    std::function<int(bool)> afterCheck_;
    std::function<void(int)> done_;
    std::unique_ptr<CliQueue> queue_;

    QString title_;
    QList<Quality> qualities_;
    int quality_ = -1;
    QString result_;
};
