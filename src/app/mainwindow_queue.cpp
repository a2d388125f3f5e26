// The download queue in the window: its panel, and the followed item on the
// status line, the step label and the bar.
#include "app/boxtext.h"
#include "app/downloadnotices.h"
#include "app/enginetext.h"
#include "app/followeddownload.h"
#include "app/mainwindow.h"
#include "app/queuepanel.h"
#include "app/showinfolder.h"
#include "core/fileutil.h"
#include "core/queueitem.h"
#include "core/queuestore.h"
#include "core/userinfo.h"
#include "pipelines/downloadqueue.h"
#include "pipelines/formattable.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

namespace {

// A size as the lists show it: "4.8 MB".
QString Megabytes(qint64 bytes) {
    // Counts in units of 1,048,576 bytes and keeps one decimal: 5,033,165 bytes give "4.8 MB",
    // while less than about 52,429 bytes shows as "0.0 MB".
    return QCoreApplication::translate("MainWindow", "%1 MB")
        .arg(QString::number(double(bytes) / (1024 * 1024), 'f', 1));
}

// A row's state in the window's words; running ones with their percentage.
QString StateText(const QueueItem &item) {
    switch (item.state) {
    case ItemState::Waiting:
        return QCoreApplication::translate("MainWindow", "waiting");
    case ItemState::Checking:
        return QCoreApplication::translate("MainWindow", "checking");
    case ItemState::Downloading:
        return QCoreApplication::translate("MainWindow", "downloading %1 %").arg(item.percent);
    case ItemState::Converting:
        return QCoreApplication::translate("MainWindow", "converting %1 %").arg(item.percent);
    case ItemState::Done:
        return QCoreApplication::translate("MainWindow", "done");
    case ItemState::Failed:
        return QCoreApplication::translate("MainWindow", "failed");
    case ItemState::Cancelled:
        // The size is named only when something was fetched, so an item cancelled before its first
        // byte reads plainly "cancelled". Paused items follow the same rule.
        return item.partialBytes > 0
                   ? QCoreApplication::translate("MainWindow", "cancelled, %1 kept")
                         .arg(Megabytes(item.partialBytes))
                   : QCoreApplication::translate("MainWindow", "cancelled");
    case ItemState::Paused:
        return item.partialBytes > 0 ? QCoreApplication::translate("MainWindow", "paused, %1 kept")
                                           .arg(Megabytes(item.partialBytes))
                                     : QCoreApplication::translate("MainWindow", "paused");
    }
    // Reached only by a value outside the cases above. The switch has no default, so a compiler
    // that checks enum switches can point out a state added later.
    return {};
}

// The quality and, when it is converted, what it becomes.
QString FormatText(const QueueItem &item) {
    // item.row is an index into the texts of the item's own kind, so the list must be picked by
    // kind before the row is looked up; the same number means another format in the other list.
    const QStringList rows =
        ShownFormatRows(item.kind == DownloadKind::Audio ? AudioItemTexts() : VideoItemTexts());
    const QString quality = item.quality.isEmpty()
                                ? QCoreApplication::translate("MainWindow", "first quality")
                                : item.quality.shown();
    // Video row 0 keeps the file as it comes.
    if (item.row < 0 || item.row >= rows.size() ||
        (item.kind == DownloadKind::Video && item.row == 0))
        return quality;
    // Both texts go in through one arg() call, which fills the places in a single pass: a "%1" or
    // "%2" inside the quality stays as it is. simplified() takes out padding and line breaks of
    // the row text.
    return QCoreApplication::translate("MainWindow", "%1 to %2")
        .arg(quality, rows.at(item.row).simplified());
}

// Builds the whole row from the item's present state, so the panel needs no memory of earlier
// states. A chapter count of -1 means that none is recorded for the item.
QueueRow RowOf(const QueueItem &item, int chapters) {
    QueueRow row;
    row.id = item.id;
    const QString title = ShownTitle(item);
    // An item without a title is listed by its page address, which may carry a user name and
    // password; these are taken out before it reaches the screen.
    row.title = WithoutUserInfo(title.isEmpty() ? item.pageUrl : title);
    row.format = FormatText(item);
    row.carries = CarriesText(item.extras, chapters);
    // The cause has a column of its own.
    row.state = StateText(item);
    // -1 stands for no percentage. Checking gets it too, although it counts as running, in line
    // with StateText, which gives no number for that state.
    row.percent = IsRunning(item.state) && item.state != ItemState::Checking ? item.percent : -1;
    row.cause = WithoutUserInfo(item.cause);
    row.path = item.state == ItemState::Done ? item.path : QString();
    row.canCancel = IsRunning(item.state) || IsUnfinished(item.state);
    // Retry and resume exclude each other: a failed or cancelled item is retried, a paused one is
    // resumed.
    row.canRetry = item.state == ItemState::Failed || item.state == ItemState::Cancelled;
    row.canResume = item.state == ItemState::Paused;
    row.finished = item.state == ItemState::Done;
    return row;
}

} // namespace

// Runs as the last step of setUp, because it hands on the settings that loadSettings has read. The
// options and connections are in place before load() brings back the saved items.
void MainWindow::setUpQueue() {
    queue_->setMaxRunning(settings_.queue.parallel);
    TransferOptions transfer;
    transfer.connections = settings_.transfer.connections;
    queue_->setTransferOptions(transfer);
    queue_->setAudioOptions(settings_.audio);
    queue_->setYtdlpOptions(settings_.ytdlp);
    queue_->setRemovalList(settings_.removal);

    new DownloadNotices(*queue_, this);
    // Added and changed items share one slot, since showQueueItem reads the item afresh and sets
    // its full row either way.
    connect(queue_.get(), &DownloadQueue::itemAdded, this, &MainWindow::showQueueItem);
    connect(queue_.get(), &DownloadQueue::itemChanged, this, &MainWindow::showQueueItem);
    connect(queue_.get(), &DownloadQueue::itemRemoved, this,
            [this](qint64 id) { queuePanel->model()->removeId(id); });
    // While an address is being checked the status line belongs to that check, so the followed
    // download's texts are dropped rather than shown later.
    connect(followed_.get(), &FollowedDownload::status, this, [this](const QString &text) {
        if (!checkRunning())
            showStatus(ShownEngineStatus(text));
    });
    connect(followed_.get(), &FollowedDownload::step, this, &MainWindow::showStep);
    connect(followed_.get(), &FollowedDownload::position, this, &MainWindow::setPosition);
    connect(followed_.get(), &FollowedDownload::ended, this, &MainWindow::followedEnded);
    connect(queue_.get(), &DownloadQueue::itemLog, this, [this](qint64 id, const QString &line) {
        // The item may be gone from the queue by the time its line arrives; the line is then
        // logged without a title. Otherwise another download's line reads "[its title] line", the
        // title cut to 60 characters.
        const QueueItem *item = queue_->item(id);
        // Lines of the other downloads say whose they are.
        if (followed_->is(id) || !item)
            log(line);
        else
            log(QLatin1Char('[') + item->title.left(60) + QStringLiteral("] ") + line);
    });
    connect(queue_.get(), &DownloadQueue::saveFailed, this, [this](const QString &cause) {
        log(tr("The queue could not be saved: %1").arg(cause));
    });

    // The followed download stopped from the list resets the window as
    // Cancel does, unless the form already holds the next address.
    auto stopFollowed = [this](qint64 id) {
        // Stopping any other item, or a followed one that has already ended, leaves the form
        // alone.
        if (!followed_->is(id) || !jobRunning())
            return;
        // cancel() would also end a running check or clear an address typed for the next download,
        // so it is called only when neither is there. The download is marked as stopped in both
        // cases.
        if (!checkRunning() && followed_->holdsForm())
            cancel();
        followed_->markStopped();
    };
    connect(queuePanel, &QueuePanel::cancelRequested, this, [this, stopFollowed](qint64 id) {
        // The window is reset before the queue stops the item: jobEnded does nothing for a
        // cancelled result and relies on the reset having been done.
        stopFollowed(id);
        queue_->cancel(id);
    });
    connect(queuePanel, &QueuePanel::removeRequested, this, [this, stopFollowed](qint64 id) {
        // Asked first, so that a No changes nothing. Events go on while the box is open and the
        // download may end meanwhile, which is why stopFollowed looks at its state only
        // afterwards.
        if (!confirmRemove(id))
            return;
        stopFollowed(id);
        queue_->remove(id);
    });
    // An edit of audio.cfg or ytdlp.cfg counts for what starts again.
    connect(queuePanel, &QueuePanel::retryRequested, this, &MainWindow::refreshSettings);
    connect(queuePanel, &QueuePanel::resumeRequested, this, &MainWindow::refreshSettings);
    connect(queuePanel, &QueuePanel::resumeAllRequested, this, &MainWindow::refreshSettings);
    // Connected after refreshSettings on purpose: slots run in the order they were connected, so
    // the queue has the newly read options before the item starts again. The other way round it
    // would start with the old ones.
    connect(queuePanel, &QueuePanel::retryRequested, queue_.get(), &DownloadQueue::retry);
    connect(queuePanel, &QueuePanel::resumeRequested, queue_.get(), &DownloadQueue::resume);
    connect(queuePanel, &QueuePanel::resumeAllRequested, queue_.get(), &DownloadQueue::resumeAll);
    connect(queuePanel, &QueuePanel::clearFinishedRequested, queue_.get(),
            &DownloadQueue::clearFinished);
    connect(queuePanel, &QueuePanel::openFolderRequested, this, &MainWindow::openItemFolder);
    connect(queuePanel, &QueuePanel::openFileRequested, this, &MainWindow::openItemFile);

    // Downloads left unfinished by the last run come back paused.
    const QString loaded = queue_->load();
    // The rows are filled in here from what was loaded, before any failure is reported, so the
    // list is already complete when the error shows.
    for (const QueueItem &item : queue_->items())
        showQueueItem(item.id);
    if (!loaded.isEmpty())
        showCause(loaded);
}

void MainWindow::showQueueItem(qint64 id) {
    // An id the queue no longer knows is passed over, which makes a late signal for a removed item
    // harmless.
    if (const QueueItem *item = queue_->item(id))
        queuePanel->model()->setRow(RowOf(*item, chapterCounts_.value(id, -1)));
}

// Decides whether the end of the followed download may touch the form. During closing it may not,
// as closeEvent pauses the queue after the fields have been cleared.
void MainWindow::followedEnded(const JobResult &result) {
    if (closing())
        return;
    // The form already holds the next download's address: it stays, and the
    // list, shown now, tells how this one ended.
    if (!followed_->holdsForm()) {
        // The download is let go without jobEnded, whose reset would wipe the next address. Only a
        // success is logged here.
        followed_->forget();
        if (result.status == JobResult::Status::Done)
            log(tr("Saved: %1").arg(result.path));
        return;
    }
    jobEnded(result);
}

void MainWindow::openItemFolder(qint64 id) {
    const QueueItem *item = queue_->item(id);
    if (!item || item->path.isEmpty())
        return;
    ShowInFolder(item->path, this, [this](const QString &cause) { notice(cause); });
}

void MainWindow::openItemFile(qint64 id) {
    const QueueItem *item = queue_->item(id);
    if (!item || item->path.isEmpty())
        return;
    // fromLocalFile escapes characters such as "#" and "%" in the name, which a URL made from the
    // bare path would misread.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(item->path)))
        notice(tr("No program to open the file could be started. The file is %1").arg(item->path));
}

// True means go ahead with the removal, either because the user agreed or because there was
// nothing to ask about. An item that is already gone gives false.
bool MainWindow::confirmRemove(qint64 id) {
    const QueueItem *item = queue_->item(id);
    if (!item)
        return false;
    const bool running =
        item->state == ItemState::Downloading || item->state == ItemState::Converting;
    const bool kept = (item->state == ItemState::Paused || item->state == ItemState::Cancelled) &&
                      item->partialBytes > 0;
    if (!running && !kept)
        return true;
    const QString title = WithoutUserInfo(item->title.isEmpty() ? item->pageUrl : item->title);
    QMessageBox ask(
        QMessageBox::Question, windowTitle(),
        tr("Remove \"%1\"?").arg(title) + QLatin1Char('\n') +
            (running ? tr("It is stopped, and what it has fetched is deleted.")
                     : tr("The %1 fetched so far are deleted.").arg(Megabytes(item->partialBytes))),
        QMessageBox::Yes | QMessageBox::No, this);
    // No is the default because the fetched data is deleted: a hasty Enter keeps it. confirmClose
    // defaults to Yes, since closing keeps the partial files.
    ask.setDefaultButton(QMessageBox::No);
    SetBoxText(ask, ask.text(), BoxTextWidth(this));
    ask.setPalette(palette());
    return ask.exec() == QMessageBox::Yes;
}

// closeEvent asks this before saveAndClear, so a No leaves the window and its downloads as they
// were.
bool MainWindow::confirmClose() {
    int running = 0;
    for (const QueueItem &item : queue_->items())
        running += IsRunning(item.state) ? 1 : 0; // waiting ones are paused alike, but do not run
    if (running == 0)
        return true;
    // One download has a sentence of its own, because without a loaded translation %n only puts in
    // the number and would give "1 downloads are running."
    QMessageBox ask(
        QMessageBox::Question, windowTitle(),
        (running == 1 ? tr("A download is running.")
                      : tr("%n downloads are running.", "", running)) +
            QLatin1Char(' ') +
            tr("Stop and close?\nWhat they have fetched is kept: they wait in the list, paused, "
               "and continue when resumed at the next start."),
        QMessageBox::Yes | QMessageBox::No, this);
    ask.setDefaultButton(QMessageBox::Yes);
    SetBoxText(ask, ask.text(), BoxTextWidth(this));
    ask.setPalette(palette());
    return ask.exec() == QMessageBox::Yes;
}
