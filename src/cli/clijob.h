#pragma once

#include "cli/cliargs.h"
#include "cli/clireporter.h"
#include "cli/interruptwatch.h"
#include "cli/progressview.h"
#include "core/ytdlpoptions.h"
#include "media/ffmpegrunner.h"
#include "media/normalizer.h"
#include "pageanalysis/pagecheck.h"
#include "pipelines/transferoptions.h"

#include <QJsonObject>
#include <QStringList>

class DownloadJob;

// One check or download command run on the window's engine: the same page
// analysis, pipelines, runner and normaliser, wired as the window wires them.
class CliJob {
public:
    explicit CliJob(const CliOptions &options);

    int run(); // the exit code

private:
    int check();
    int download();
    // Several addresses, a batch file or a page of several videos: the queue.
    int queueDownload(const QList<YtdlpEntry> &checked = {});
    int resume();
    // The download's folder, made when it is the default one; empty (with
    // *exitCode) when it does not exist.
    QString targetFolder(int *exitCode);

    // The check, and a second run when the first fails, as Check Url does.
    // An interrupt during the check ends the program at once.
    bool startUrls();
    CheckResult runCheck(); // one run, waited for
    // transfer.cfg, ytdlp.cfg and remove.cfg, read once at the start with
    // the command line over them; their warnings go to standard error.
    void loadSettings();
    QString settingsFolder(); // cfg.txt's download folder
    // audio.cfg with what the command line says over it.
    AudioOptions audioOptions();

    // Like the Cancel button: stops the check, or the running job at once
    // (its result then says how it ended); the job removes its own files.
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
    FfmpegRunner runner_;
    Normalizer normalizer_;
    TransferOptions transferOptions_;
    YtdlpUserOptions ytdlpOptions_;
    QByteArrayList removalList_;
    DownloadJob *job_ = nullptr; // the running download
    bool checking_ = false;      // a check runs

    QString title_;
    QList<Quality> qualities_;
    int quality_ = -1;
    QString result_;
};
