// The download command: one job exactly as the window's Download runs it.
#include "cli/clijob.h"
#include "cli/clioutput.h"
#include "cli/cliqueue.h"
#include "cli/exitcodes.h"
#include "core/downloadfolder.h"
#include "core/errors.h"
#include "core/fileutil.h"
#include "core/joblock.h"
#include "pipelines/downloadjob.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

QString CliJob::targetFolder(int *exitCode) {
    const bool folderGiven = !options_.folder.isEmpty();
    // A relative --to is taken from the working folder, so the printed path can be used anywhere.
    const QString folderText =
        folderGiven ? QDir(options_.folder).absolutePath() : settingsFolder();
    // As at the window's start; a folder named with --to is never made.
    if (QString why;
        !folderGiven && !MakeDefaultDownloadFolder(folderText, DefaultDownloadFolder(), &why))
        view_.message(QStringLiteral("tavrix-cli: ") + why);
    if (!QFileInfo(folderText).isDir()) {
        view_.finish();
        PrintLine(stderr,
                  QStringLiteral("tavrix-cli: the target folder does not exist: ") + folderText);
        // A folder named on the command line is the caller's mistake.
        *exitCode = folderGiven ? ExitUsage : ExitFailed;
        return {};
    }
    return folderText;
}

int CliJob::download() {
    int exitCode = ExitFailed;
    const QString folderText = targetFolder(&exitCode);
    if (folderText.isEmpty())
        return exitCode;
    return startUrls([this, folderText](bool found) {
        if (!found)
            return failed(reporter_.lastStatus(), reporter_.lastLogLine());
        return downloadChecked(folderText);
    });
}

int CliJob::downloadChecked(const QString &folderText) {
    // A page of several videos: all of them (or --items), unless --entry chose one.
    if (const std::optional<YtdlpFound> &found = pageCheck_.ytdlpFound();
        !options_.entryGiven && found && !found->entries.isEmpty()) {
        view_.finish();
        return queueDownload(found->entries);
    }

    QString why;
    quality_ = pickQuality(&why);
    if (quality_ < 0) {
        view_.finish();
        PrintLine(stderr, QStringLiteral("tavrix-cli: ") + why);
        return ExitUsage;
    }
    if (title_.isEmpty())
        return failed(QStringLiteral("STATUS: Errors. See Red markers and correct ..."),
                      QStringLiteral("the page gives no title to name the file by"));
    const QString target = DownloadTarget(folderText, title_, labels_.at(quality_));

    afterLock_ = [this, folderText, target] { return startJob(folderText, target); };
    const JobLock::Attempt attempt = lock_.tryAcquire();
    if (attempt == JobLock::Attempt::Busy) {
        view_.message(QStringLiteral("tavrix-cli: waiting for another Tavrix job to end ..."));
        // Tried again between pauses, so Ctrl-C ends the wait within one pause.
        if (!interrupted()) {
            lockWait_.start();
            return ExitLater;
        }
    }
    if (interrupted())
        return interruptedExit();
    if (attempt != JobLock::Attempt::Held)
        throw JobError("cannot lock the temporary folder");
    return afterLock_();
}

void CliJob::lockTick() {
    settle(guarded([this] {
        const JobLock::Attempt attempt = lock_.tryAcquire();
        if (attempt == JobLock::Attempt::Busy && !interrupted())
            return ExitLater;
        lockWait_.stop();
        if (interrupted())
            return interruptedExit();
        if (attempt != JobLock::Attempt::Held)
            throw JobError("cannot lock the temporary folder");
        return afterLock_();
    }));
}

int CliJob::startJob(const QString &folderText, const QString &target) {
    reporter_.setStatus(QStringLiteral("STATUS: Starting Download ..."));

    DownloadRequest request;
    request.kind = options_.kind == CliKind::Video ? DownloadRequest::Kind::Video
                                                   : DownloadRequest::Kind::Audio;
    request.url = urls_.at(quality_);
    request.fileName = target;
    request.folder = folderText;
    request.row = options_.row;
    request.normalize = options_.normalize;
    request.audio = audioOptions();
    request.pageUrl = options_.url;
    request.pick = PickYtdlp(pageCheck_.ytdlpFound(), quality_, options_.kind == CliKind::Audio);
    request.transfer = transferOptions_;
    download_ = std::make_unique<DownloadJob>(reporter_, runner_, std::move(request));
    QObject::connect(download_.get(), &DownloadJob::finished, &watch_,
                     [this](const JobResult &result) {
                         job_ = nullptr;
                         settle(guarded([this, result] { return jobEnded(result); }));
                     });
    job_ = download_.get();
    download_->start();
    return ExitLater;
}

int CliJob::jobEnded(const JobResult &result) {
    switch (result.status) {
    case JobResult::Status::Done:
        // Done before a late interrupt could stop it: the file is complete and stays.
        result_ = result.path;
        view_.finish();
        if (!result.error.isEmpty()) {
            // The folder asked for could not take it: the file is complete
            // elsewhere, and a script must not take that for success.
            PrintLine(stderr, QStringLiteral("tavrix-cli: ") + result.error);
            if (options_.json) {
                QJsonObject object = report(QStringLiteral("kept elsewhere"));
                object.insert(QStringLiteral("error"), result.error);
                PrintJson(object);
            } else {
                PrintLine(stdout, result_);
            }
            return ExitFailed;
        }
        if (options_.json)
            PrintJson(report(QStringLiteral("ok")));
        else
            PrintLine(stdout, result_);
        return ExitDone;
    case JobResult::Status::Cancelled:
        return interruptedExit();
    case JobResult::Status::Failed:
        break;
    }
    if (interrupted())
        return interruptedExit();
    // The window's two failures: of the conversion's verdict, of a step before it.
    if (result.conversionFailed)
        return failed(QStringLiteral("STATUS: ERROR"), result.error);
    return failed(QStringLiteral("STATUS: ERROR DOWNLOADING. Press CANCEL and CHECK URL Again."),
                  result.error);
}

QStringList CliJob::removalFolders() const {
    return {QCoreApplication::applicationDirPath() + QLatin1Char('/'), SettingsFolder()};
}

int CliJob::queueDownload(const QList<YtdlpEntry> &checked) {
    int exitCode = ExitFailed;
    const QString folderText = targetFolder(&exitCode);
    if (folderText.isEmpty())
        return exitCode;
    queue_ = std::make_unique<CliQueue>(
        options_, watch_,
        CliQueue::Setup{folderText, audioOptions(), transferOptions_, removalFolders()},
        [this](int code) { settle(code); });
    return queue_->download(checked);
}

int CliJob::resume() {
    queue_ = std::make_unique<CliQueue>(
        options_, watch_, CliQueue::Setup{{}, audioOptions(), transferOptions_, removalFolders()},
        [this](int code) { settle(code); });
    return queue_->resume();
}
