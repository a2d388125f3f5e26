#include "cli/cliqueue.h"

#include "cli/clioutput.h"
#include "cli/exitcodes.h"
#include "core/fileutil.h"
#include "core/queuestore.h"
#include "pipelines/partrecord.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTextStream>
#include <QTimer>

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Why the lock file could not be made, in the system's words: the state
// folder is missing or not a folder, cannot be written (a read-only file
// system) or is full; else what the lock says.
QString LockProblem(const QLockFile &lock) {
    const QByteArray folder = QFile::encodeName(QFileInfo(lock.fileName()).absolutePath());
    struct stat st {};
    if (::stat(folder.constData(), &st) != 0)
        return ErrnoText(errno);
    if (!S_ISDIR(st.st_mode))
        return ErrnoText(ENOTDIR);
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return ErrnoText(errno);
    struct statvfs space {};
    if (::statvfs(folder.constData(), &space) == 0 && space.f_bavail == 0)
        return ErrnoText(ENOSPC);
    return lock.error() == QLockFile::PermissionError
               ? ErrnoText(EACCES)
               : QCoreApplication::translate("CliQueue", "unknown error");
}

// The same video with the same choices: what a killed single download was
// asked for, so that the command run again goes on with it.
bool SameDownload(const QueueItem &saved, const QueueItem &asked) {
    return saved.pageUrl == asked.pageUrl && saved.entry == asked.entry &&
           saved.entries.isEmpty() && saved.kind == asked.kind && saved.row == asked.row &&
           saved.folder == asked.folder && saved.quality == asked.quality &&
           saved.normalize == asked.normalize && saved.extras == asked.extras;
}

} // namespace

CliQueue::CliQueue(const CliOptions &options, InterruptWatch &watch, Setup setup,
                   std::function<void(int)> done)
    : options_(options), watch_(watch), setup_(std::move(setup)), view_(stderr, IsTerminal(stderr)),
      lock_(StateFolder() + FileName() + QStringLiteral(".lock")),
      queue_(StateFolder() + FileName()), ended_(std::move(done)) {
    lock_.setStaleLockTime(0); // a long queue holds it for its whole run
    queue_.setTransferOptions(setup_.transfer);
    queue_.setYtdlpOptions(setup_.ytdlp);
    queue_.setRemovalList(setup_.removalList);
    queue_.setHistory(setup_.history);
    if (options_.jobs > 0)
        queue_.setMaxRunning(options_.jobs);
    QObject::connect(&queue_, &DownloadQueue::itemAdded, &self_, [this](qint64 id) {
        mine_.insert(id);
        if (single_.ended)
            one_ = id;
        show(true);
    });
    QObject::connect(&queue_, &DownloadQueue::itemRemoved, &self_,
                     [this](qint64 id) { mine_.remove(id); });
    QObject::connect(&queue_, &DownloadQueue::itemChanged, &self_, [this] { show(false); });
    QObject::connect(&queue_, &DownloadQueue::itemFinished, &self_,
                     [this](qint64 id, const JobResult &result) { itemEnded(id, result); });
    QObject::connect(&queue_, &DownloadQueue::itemLog, &self_, [this](qint64, const QString &line) {
        // What a user waits on and a quality taken in place of the one asked
        // for; the rest of the log stays with the item. A single job's
        // follower has said all but the wait already.
        const bool waiting = line.startsWith(QLatin1String("waiting for another Tavrix job"));
        if (waiting || (!single_.ended && line.endsWith(QLatin1String("is taken instead"))))
            say(QStringLiteral("tavrix-cli: ") + line);
        // A list completed as an album says so.
        else if (line.startsWith(QLatin1String("album: ")) ||
                 line.startsWith(QLatin1String("Album ")))
            say(QStringLiteral("tavrix-cli: ") + line);
    });
    // The transfer's retries and what an earlier attempt left, as a single
    // download says them, with the item they belong to.
    QObject::connect(&queue_, &DownloadQueue::itemTransferLog, &self_,
                     [this](qint64 id, const QString &line) {
                         const QueueItem *item = queue_.item(id);
                         if (!single_.ended && item)
                             say(QStringLiteral("tavrix-cli: ") + QueueView::NameOf(*item) +
                                 QStringLiteral(": ") + line);
                     });
    QObject::connect(&queue_, &DownloadQueue::saveFailed, &self_, [this](const QString &cause) {
        say(QCoreApplication::translate("CliQueue", "tavrix-cli: warning: %1").arg(cause));
        if (saveFailure_.isEmpty())
            saveFailure_ = cause;
    });
    QObject::connect(&queue_, &DownloadQueue::idle, &self_, [this] {
        if (std::exchange(waiting_, false))
            ended_(conclude());
    });
    lockWait_.setInterval(200);
    QObject::connect(&lockWait_, &QTimer::timeout, &self_, [this] { lockTick(); });
    // Running items stop with their partial files kept, and the queue is
    // saved. A single job is cancelled, as the Cancel button cancels it.
    QObject::connect(&watch_, &InterruptWatch::interrupted, &self_, [this] {
        if (!single_.ended)
            queue_.pauseAll();
        else if (one_ != 0)
            queue_.cancel(one_);
    });
}

void CliQueue::say(const QString &line) {
    if (single_.say)
        single_.say(line);
    else
        view_.message(line);
}

bool CliQueue::addresses(QStringList *urls) {
    *urls = options_.urls;
    if (options_.batchFile.isEmpty())
        return true;
    QFile file;
    const bool opened =
        options_.batchFile == QLatin1String("-")
            ? file.open(stdin, QIODevice::ReadOnly)
            : (file.setFileName(options_.batchFile), file.open(QIODevice::ReadOnly));
    if (!opened) {
        PrintLine(stderr, QCoreApplication::translate(
                              "CliQueue", "tavrix-cli: cannot read the batch file %1: %2")
                              .arg(options_.batchFile, file.errorString()));
        return false;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            urls->append(line);
    }
    return true;
}

int CliQueue::open(std::function<int()> then) {
    afterLock_ = std::move(then);
    ClearStateLock(FileName() + QStringLiteral(".lock"));
    if (lock_.tryLock(0))
        return opened();
    if (lock_.error() != QLockFile::LockFailedError)
        return cannotLock();
    // A single job waits as it would for another job.
    say(single_.ended
            ? QCoreApplication::translate("CliQueue",
                                          "tavrix-cli: waiting for another Tavrix job to end ...")
            : QCoreApplication::translate(
                  "CliQueue", "tavrix-cli: waiting for another tavrix-cli queue to end ..."));
    // Tried again between pauses, so Ctrl-C ends the wait within one pause.
    if (watch_.signalNumber() != 0)
        return stopped();
    lockWait_.start();
    return ExitLater;
}

int CliQueue::cannotLock() {
    const QString cause = QCoreApplication::translate("CliQueue", "cannot lock %1: %2")
                              .arg(lock_.fileName(), LockProblem(lock_));
    if (single_.ended && watch_.signalNumber() == 0)
        return single_.ended(JobResult::failed(CauseKind::Internal, cause));
    PrintLine(stderr, QStringLiteral("tavrix-cli: ") + cause);
    return notOpened();
}

void CliQueue::lockTick() {
    const bool locked = lock_.tryLock(0);
    const bool failed = !locked && lock_.error() != QLockFile::LockFailedError;
    if (!locked && !failed && watch_.signalNumber() == 0)
        return;
    lockWait_.stop();
    const int code = locked ? opened() : failed ? cannotLock() : stopped();
    if (code != ExitLater)
        ended_(code);
}

int CliQueue::opened() {
    const QString warning = queue_.load();
    if (!warning.isEmpty()) {
        // A file set aside leaves an empty queue to go on with; one that still
        // stands unread would be replaced by the next save.
        if (QFileInfo::exists(queue_.stateFile()) || QFileInfo(queue_.stateFile()).isSymLink()) {
            if (single_.ended && watch_.signalNumber() == 0)
                return single_.ended(JobResult::failed(CauseKind::Internal, warning));
            PrintLine(stderr, QStringLiteral("tavrix-cli: ") + warning);
            return notOpened();
        }
        say(QCoreApplication::translate("CliQueue", "tavrix-cli: warning: %1").arg(warning));
        setAside_ = true;
    }
    // What ended in a run that was killed before its end was said there;
    // failed items stay for resume.
    QList<qint64> ended;
    for (const QueueItem &item : queue_.items())
        if (item.state == ItemState::Done || item.state == ItemState::Cancelled)
            ended.append(item.id);
    queue_.remove(ended);
    return afterLock_();
}

int CliQueue::notOpened() {
    // Interrupted while waiting for the lock, or the queue could not be had: nothing ran.
    if (watch_.signalNumber() != 0)
        return stopped();
    view_.finish();
    return ExitFailed;
}

int CliQueue::stopped() {
    return single_.ended ? single_.ended(JobResult::cancelled()) : conclude();
}

int CliQueue::downloadOne(const QueueItem &item, const CheckedPage &checked, Single single) {
    single_ = std::move(single);
    return open([this, item, checked] {
        // The same command run again after a kill goes on where that run stopped.
        for (const QueueItem &saved : queue_.items())
            if (saved.state == ItemState::Paused && SameDownload(saved, item)) {
                one_ = saved.id;
                mine_.insert(saved.id);
                queue_.resumeFrom(saved.id, checked, single_.follower);
                return run();
            }
        queue_.add(item, checked, single_.follower);
        return run();
    });
}

int CliQueue::singleEnded(qint64 id, const JobResult &result) {
    waiting_ = false;
    // Done, failed or cancelled, it is not left to resume: its partial files go.
    queue_.remove(id);
    return single_.ended(result);
}

int CliQueue::download(const QList<YtdlpEntry> &checked) {
    QStringList urls;
    if (!addresses(&urls))
        return ExitUsage;
    if (urls.isEmpty()) {
        PrintLine(stderr, QCoreApplication::translate(
                              "CliQueue", "tavrix-cli: the batch file holds no address"));
        return ExitUsage;
    }
    return open([this, urls, checked] {
        add(urls, checked);
        return run();
    });
}

void CliQueue::add(const QStringList &urls, const QList<YtdlpEntry> &checked) {
    for (const QString &url : urls) {
        QueueItem item;
        item.pageUrl = url;
        item.kind = options_.kind;
        item.row = options_.row;
        item.folder = setup_.folder;
        item.quality.text = options_.quality;
        item.normalize = options_.normalize;
        item.audioOptions = setup_.audio;
        item.extras = options_.extras;
        item.wholePage = true;
        item.entries = options_.items;
        if (checked.isEmpty()) {
            queue_.add(item);
        } else if (queue_.addPage(item, checked).isEmpty()) {
            failures_.append(
                {url, QCoreApplication::translate(
                          "CliQueue", "the page holds %n videos, none of them numbered %1", "",
                          int(checked.size()))
                          .arg(options_.items)});
            view_.message(QCoreApplication::translate("CliQueue", "tavrix-cli: failed: %1: %2")
                              .arg(url, failures_.constLast().second));
        }
    }
}

int CliQueue::resume() {
    return open([this] {
        // The interrupted ones go on; the failed ones are tried again, with what they kept.
        QList<qint64> failed;
        for (const QueueItem &item : queue_.items()) {
            if (item.state == ItemState::Paused)
                mine_.insert(item.id);
            if (item.state == ItemState::Failed) {
                mine_.insert(item.id);
                failed.append(item.id);
                say(QCoreApplication::translate("CliQueue",
                                                "tavrix-cli: trying again: %1 (it failed: %2)")
                        .arg(QueueView::NameOf(item), item.cause));
            }
        }
        if (mine_.isEmpty()) {
            PrintLine(stderr,
                      QCoreApplication::translate("CliQueue", "tavrix-cli: nothing to resume"));
            // What was saved could not be read: it was not resumed.
            return int(setAside_ ? ExitFailed : ExitDone);
        }
        for (qint64 id : failed)
            queue_.retry(id);
        queue_.resumeAll();
        return run();
    });
}

int CliQueue::clear() {
    return open([this] {
        QList<qint64> all;
        for (const QueueItem &item : queue_.items())
            all.append(item.id);
        queue_.remove(all);
        PrintLine(stderr,
                  QCoreApplication::translate("CliQueue", "tavrix-cli: %1 removed from the queue")
                      .arg(all.size()));
        return int(saveFailure_.isEmpty() ? ExitDone : ExitFailed);
    });
}

int CliQueue::run() {
    // A signal before the run has paused the queue already.
    if (queue_.running() && watch_.signalNumber() == 0) {
        waiting_ = true;
        return ExitLater;
    }
    if (!single_.ended)
        return conclude();
    // Interrupted as the item started: it ends cancelled, without its files.
    queue_.cancel(one_);
    if (queue_.running()) {
        waiting_ = true;
        return ExitLater;
    }
    return singleEnded(one_, JobResult::cancelled());
}

void CliQueue::show(bool force) {
    if (single_.ended)
        return; // the single job's own view shows it
    QList<const QueueItem *> shown;
    for (const QueueItem &item : queue_.items())
        if (mine_.contains(item.id))
            shown.append(&item);
    view_.update(shown, force);
}

void CliQueue::itemEnded(qint64 id, const JobResult &result) {
    const QueueItem *item = queue_.item(id);
    if (!item || !mine_.contains(id))
        return;
    if (single_.ended) {
        const int code = singleEnded(id, result);
        if (code != ExitLater)
            ended_(code);
        return;
    }
    const QString name = QueueView::NameOf(*item);
    QString status;
    switch (result.status) {
    case JobResult::Status::Done:
        if (result.skipped) { // nothing to do: its file is there
            ++done_;
            status = QStringLiteral("skipped");
            view_.message(result.cause);
        } else if (result.cause.isEmpty()) {
            ++done_;
            status = QStringLiteral("ok");
        } else {
            // Complete, but not where asked: a script must not take that for success.
            failures_.append({name, result.cause});
            status = QStringLiteral("kept elsewhere");
            view_.message(QStringLiteral("tavrix-cli: ") + result.cause);
        }
        if (!options_.json) {
            view_.finish();
            PrintLine(stdout, result.path);
        }
        break;
    case JobResult::Status::Failed:
        failures_.append({name, result.cause});
        status = QStringLiteral("failed");
        view_.message(QCoreApplication::translate("CliQueue", "tavrix-cli: failed: %1: %2")
                          .arg(name, result.cause));
        break;
    case JobResult::Status::Cancelled:
        failures_.append({name, QStringLiteral("cancelled")});
        status = QStringLiteral("cancelled");
        break;
    }
    if (options_.json)
        PrintJson(itemJson(*item, status));
    show(true);
}

QJsonObject CliQueue::itemJson(const QueueItem &item, const QString &status) const {
    QJsonObject object{
        {QStringLiteral("status"), status},
        {QStringLiteral("url"), item.pageUrl},
        {QStringLiteral("title"), ShownTitle(item)},
        {QStringLiteral("result"), item.path.isEmpty() ? QJsonValue() : QJsonValue(item.path)}};
    if (item.entry >= 0)
        object.insert(QStringLiteral("entry"), item.entry);
    if (!item.cause.isEmpty())
        object.insert(QStringLiteral("error"), item.cause);
    return object;
}

int CliQueue::conclude() {
    view_.finish();
    const int signal = watch_.signalNumber();
    int left = 0;
    int failed = 0;
    qint64 kept = 0;
    QList<qint64> ended;
    for (const QueueItem &item : queue_.items()) {
        if (!mine_.contains(item.id))
            continue;
        if (IsUnfinished(item.state)) {
            ++left;
            kept += item.partialBytes;
            if (options_.json)
                PrintJson(itemJson(item, QStringLiteral("interrupted")));
        } else if (item.state == ItemState::Failed) {
            ++failed;
            kept += item.partialBytes;
        } else {
            ended.append(item.id);
        }
    }
    // What ended has been reported; the saved queue keeps what is left to
    // do, the failed items with what they kept, until resume or queue --clear.
    queue_.remove(ended);

    const int total = done_ + int(failures_.size()) + left;
    QString summary = QCoreApplication::translate("CliQueue", "tavrix-cli: %1 of %2 downloaded")
                          .arg(done_)
                          .arg(total);
    if (!failures_.isEmpty()) {
        QStringList names;
        for (const auto &[name, cause] : failures_)
            names << QStringLiteral("%1 (%2)").arg(name, cause);
        summary += QCoreApplication::translate("CliQueue", "; failed: %1")
                       .arg(names.join(QStringLiteral(", ")));
    }
    if (left + failed > 0)
        summary += QCoreApplication::translate("CliQueue", "; %1 left for tavrix-cli resume")
                       .arg(left + failed) +
                   (kept > 0 ? QCoreApplication::translate("CliQueue", " (%1 bytes kept)").arg(kept)
                             : QString());
    // The saved queue may not say what is left: resume could not be trusted.
    if (!saveFailure_.isEmpty())
        summary += QStringLiteral("; ") + saveFailure_;
    if (total > 0 || !saveFailure_.isEmpty())
        PrintLine(stderr, summary);
    if (signal != 0) {
        PrintLine(stderr, QStringLiteral("STATUS: Download Cancelled..."));
        return ExitSignalBase + signal;
    }
    return failures_.isEmpty() && left == 0 && saveFailure_.isEmpty() ? ExitDone : ExitFailed;
}

int CliQueue::list(const CliOptions &options) {
    // Held while the queue runs; free, the file's running items are those of
    // a run that was killed: they are paused, with what their attempts kept.
    ClearStateLock(FileName() + QStringLiteral(".lock"));
    QLockFile lock(StateFolder() + FileName() + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    const bool stopped = lock.tryLock(0);
    QueueLoad load = LoadQueue(StateFolder() + FileName());
    if (!load.warning.isEmpty())
        PrintLine(
            stderr,
            QCoreApplication::translate("CliQueue", "tavrix-cli: warning: %1").arg(load.warning));
    for (QueueItem &item : load.items) {
        // Reported when it ended; the failed ones stay, with their cause.
        if (item.state == ItemState::Done || item.state == ItemState::Cancelled)
            continue;
        if (stopped && (IsRunning(item.state) || item.state == ItemState::Waiting)) {
            item.state = ItemState::Paused;
            item.partialBytes = PartialBytes(item.id);
        }
        if (options.json) {
            QJsonObject object = QueueItemToJson(item);
            object.insert(QStringLiteral("stateText"), ItemStateText(item));
            PrintJson(object);
        } else {
            PrintLine(stdout, ItemStateText(item) + QLatin1Char('\t') + QueueView::NameOf(item) +
                                  QLatin1Char('\t') + item.pageUrl);
        }
    }
    return load.warning.isEmpty() ? ExitDone : ExitFailed;
}
