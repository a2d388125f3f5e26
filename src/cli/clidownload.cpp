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
#include "pipelines/queuequality.h"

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

    // As a queued item takes it: lacking the wished quality, the nearest lower height.
    QString note;
    quality_ = PickQuality(qualities_, QualityWish{std::nullopt, options_.quality}, &note);
    if (quality_ < 0) {
        view_.finish();
        QString offered;
        for (qsizetype i = 0; i < qualities_.size(); ++i)
            offered += (i ? QStringLiteral(", ") : QString()) + QString::number(i) +
                       QStringLiteral(" \"") + qualities_.at(i).label() + QLatin1Char('"');
        PrintLine(stderr, QStringLiteral("tavrix-cli: the page offers no quality ") +
                              options_.quality + QStringLiteral("; it offers: ") + offered);
        return ExitUsage;
    }
    if (!note.isEmpty()) {
        reporter_.log(note);
        view_.message(QStringLiteral("tavrix-cli: ") + note);
    }
    if (title_.isEmpty())
        return failed(QStringLiteral("STATUS: Errors. See Red markers and correct ..."),
                      QStringLiteral("the page gives no title to name the file by"));
    const QString target = DownloadTarget(folderText, title_, qualities_.at(quality_));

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
    request.quality = qualities_.at(quality_);
    request.fileName = target;
    request.folder = folderText;
    request.row = options_.row;
    request.normalize = options_.normalize;
    request.audio = audioOptions();
    request.pageUrl = options_.url;
    request.pick = PickYtdlp(pageCheck_.ytdlpFound(), quality_, options_.kind == CliKind::Audio);
    request.transfer = transferOptions_;
    request.ytdlp = ytdlpOptions_;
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
    return failed(FailureStatus(result), result.error);
}

int CliJob::queueDownload(const QList<YtdlpEntry> &checked) {
    int exitCode = ExitFailed;
    const QString folderText = targetFolder(&exitCode);
    if (folderText.isEmpty())
        return exitCode;
    queue_ = std::make_unique<CliQueue>(
        options_, watch_,
        CliQueue::Setup{folderText, audioOptions(), transferOptions_, ytdlpOptions_, removalList_},
        [this](int code) { settle(code); });
    return queue_->download(checked);
}

int CliJob::resume() {
    queue_ = std::make_unique<CliQueue>(
        options_, watch_, CliQueue::Setup{{}, audioOptions(), transferOptions_, ytdlpOptions_,
                                       removalList_},
        [this](int code) { settle(code); });
    return queue_->resume();
}
