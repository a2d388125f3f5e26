// The download command: one video as an item of tavrix-cli's queue, shown
// as a job of its own; several, or a page of several videos, as the queue.
#include "cli/clijob.h"
#include "cli/clioutput.h"
#include "cli/cliqueue.h"
#include "cli/exitcodes.h"
#include "core/downloadfolder.h"
#include "core/fileutil.h"
#include "pageanalysis/networkcontext.h"
#include "pageanalysis/ratelimiter.h"
#include "pipelines/queuequality.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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
        PrintLine(stderr, QCoreApplication::translate(
                              "CliDownload", "tavrix-cli: the target folder does not exist: %1")
                              .arg(folderText));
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
    // A list is queued whole: its first video is read by the queue, not by this check too.
    pageCheck_.FollowEntry = options_.entryGiven;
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
        PrintLine(stderr,
                  QCoreApplication::translate(
                      "CliDownload", "tavrix-cli: the page offers no quality %1; it offers: %2")
                      .arg(options_.quality, offered));
        return ExitUsage;
    }
    if (!note.isEmpty()) {
        reporter_.log(note);
        view_.message(QStringLiteral("tavrix-cli: ") + note);
    }
    if (title_.isEmpty())
        return failed(QStringLiteral("STATUS: Errors. See Red markers and correct ..."),
                      QCoreApplication::translate("CliDownload",
                                                  "the page gives no title to name the file by"));

    // Run as an item of tavrix-cli's queue, so that a run that is killed
    // leaves its partial files to go on from, with resume or the same command.
    reporter_.setStatus(QStringLiteral("STATUS: Starting Download ..."));
    const std::optional<YtdlpFound> &found = pageCheck_.ytdlpFound();
    const AudioOptions audio = audioOptions();
    QueueItem item;
    item.pageUrl = options_.url;
    item.entry = found && !found->entries.isEmpty() ? found->entry : -1;
    if (item.entry >= 0)
        item.videoKey = found->entries.at(item.entry).key; // found again by it, wherever it moves
    item.kind = options_.kind;
    item.row = options_.row;
    item.folder = folderText;
    item.quality.text = options_.quality;
    item.normalize = options_.normalize;
    item.audioOptions = audio;
    item.extras = options_.extras;
    queue_ = std::make_unique<CliQueue>(
        options_, watch_,
        CliQueue::Setup{folderText, audio, transferOptions_, ytdlpOptions_, removalList_, history_},
        [this](int code) { settle(code); });
    return queue_->downloadOne(
        item, CheckedPage{title_, qualities_, found},
        CliQueue::Single{&reporter_, [this](const QString &line) { view_.message(line); },
                         [this](const JobResult &result) {
                             return guarded([this, result] { return jobEnded(result); });
                         }});
}

int CliJob::jobEnded(const JobResult &result) {
    switch (result.status) {
    case JobResult::Status::Done:
        // Done before a late interrupt could stop it: the file is complete and stays.
        result_ = result.path;
        view_.finish();
        if (result.skipped)
            PrintLine(stderr, result.cause); // its file was there: nothing downloaded
        if (!result.cause.isEmpty() && !result.skipped) {
            // The folder asked for could not take it: the file is complete
            // elsewhere, and a script must not take that for success.
            PrintLine(stderr, QStringLiteral("tavrix-cli: ") + result.cause);
            if (options_.json) {
                QJsonObject object = report(QStringLiteral("kept elsewhere"));
                object.insert(QStringLiteral("error"), result.cause);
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
    return failed(FailureStatus(result), result.cause);
}

int CliJob::queueDownload(const QList<YtdlpEntry> &checked) {
    applyLimit(NetworkContext::current().rateLimiter().bytesPerSecond(), true); // shared from now
    int exitCode = ExitFailed;
    const QString folderText = targetFolder(&exitCode);
    if (folderText.isEmpty())
        return exitCode;
    queue_ =
        std::make_unique<CliQueue>(options_, watch_,
                                   CliQueue::Setup{folderText, audioOptions(), transferOptions_,
                                                   ytdlpOptions_, removalList_, history_},
                                   [this](int code) { settle(code); });
    return queue_->download(checked);
}

int CliJob::clearQueue() {
    queue_ = std::make_unique<CliQueue>(
        options_, watch_,
        CliQueue::Setup{{}, audioOptions(), transferOptions_, ytdlpOptions_, removalList_},
        [this](int code) { settle(code); });
    return queue_->clear();
}

int CliJob::resume() {
    queue_ = std::make_unique<CliQueue>(
        options_, watch_,
        CliQueue::Setup{
            {}, audioOptions(), transferOptions_, ytdlpOptions_, removalList_, history_},
        [this](int code) { settle(code); });
    return queue_->resume();
}
