// The download queue in the window: its panel, and the followed item on the
// status line, the step label and the bar.
#include "app/desktopnotice.h"
#include "app/mainwindow.h"
#include "app/queuepanel.h"
#include "core/fileutil.h"
#include "core/queueitem.h"
#include "core/queuestore.h"
#include "core/userinfo.h"
#include "pipelines/downloadqueue.h"
#include "pipelines/formattable.h"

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

// The quality and, when it is converted, what it becomes.
QString FormatText(const QueueItem &item) {
    const QStringList rows = item.audio ? AudioItemTexts() : VideoItemTexts();
    const QString quality =
        item.quality.isEmpty() ? QStringLiteral("first quality") : item.quality.shown();
    // Video row 0 keeps the file as it comes.
    if (item.row < 0 || item.row >= rows.size() || (!item.audio && item.row == 0))
        return quality;
    return quality + QStringLiteral(" to ") + rows.at(item.row).simplified();
}

QueueRow RowOf(const QueueItem &item) {
    QueueRow row;
    row.id = item.id;
    row.title = WithoutUserInfo(item.title.isEmpty() ? item.pageUrl : item.title);
    row.format = FormatText(item);
    // The cause has a column of its own.
    row.state = item.state == ItemState::Failed || item.state == ItemState::Done
                    ? ItemStateName(item.state)
                    : ItemStateText(item);
    row.percent = IsRunning(item.state) && item.state != ItemState::Checking ? item.percent : -1;
    row.cause = WithoutUserInfo(item.cause);
    row.path = item.state == ItemState::Done ? item.path : QString();
    row.canCancel = IsRunning(item.state) || IsUnfinished(item.state);
    row.canRetry = item.state == ItemState::Failed || item.state == ItemState::Cancelled;
    row.canResume = item.state == ItemState::Paused;
    row.finished = item.state == ItemState::Done;
    return row;
}

} // namespace

void MainWindow::setUpQueue() {
    queue = std::make_unique<DownloadQueue>(StateFolder() + QStringLiteral("queue.json"));
    queue->setMaxRunning(settings_.queue.parallel);
    TransferOptions transfer;
    transfer.connections = settings_.transfer.connections;
    queue->setTransferOptions(transfer);
    queue->setAudioOptions(settings_.audio);
    queue->setYtdlpOptions(settings_.ytdlp);
    queue->setRemovalList(settings_.removal);

    connect(queue.get(), &DownloadQueue::itemAdded, this, &MainWindow::showQueueItem);
    connect(queue.get(), &DownloadQueue::itemChanged, this, &MainWindow::showQueueItem);
    connect(queue.get(), &DownloadQueue::itemRemoved, this, [this](qint64 id) {
        queuePanel->model()->removeId(id);
        if (id == followed_)
            followed_ = 0;
        updateQueueShown();
    });
    connect(queue.get(), &DownloadQueue::itemStatus, this, [this](qint64 id, const QString &text) {
        // The item's own check of its page speaks of a form it does not show.
        const QueueItem *item = queue->item(id);
        if (id == followed_ && !checking_ && item && item->state != ItemState::Checking)
            showStatus(text);
    });
    connect(queue.get(), &DownloadQueue::itemStep, this, [this](qint64 id, const QString &caption) {
        if (id == followed_)
            showStep(caption);
    });
    connect(queue.get(), &DownloadQueue::itemPosition, this, [this](qint64 id, int percent) {
        if (id == followed_)
            setPosition(percent);
    });
    connect(queue.get(), &DownloadQueue::itemLog, this, [this](qint64 id, const QString &line) {
        const QueueItem *item = queue->item(id);
        // Lines of the other downloads say whose they are.
        if (id == followed_ || !item)
            log(line);
        else
            log(QLatin1Char('[') + item->title.left(60) + QStringLiteral("] ") + line);
    });
    connect(queue.get(), &DownloadQueue::itemFinished, this, &MainWindow::queueItemEnded);
    connect(queue.get(), &DownloadQueue::saveFailed, this, [this](const QString &cause) {
        log(QStringLiteral("The queue could not be saved: ") + cause);
    });

    // The followed download stopped from the list resets the window as
    // Cancel does, unless the form already holds the next address.
    auto stopFollowed = [this](qint64 id) {
        if (id != followed_ || !jobRunning())
            return;
        if (!checking_ && !formReused_)
            cancel();
        followedCancelled_ = true;
    };
    connect(queuePanel, &QueuePanel::cancelRequested, this, [this, stopFollowed](qint64 id) {
        stopFollowed(id);
        queue->cancel(id);
    });
    connect(queuePanel, &QueuePanel::removeRequested, this, [this, stopFollowed](qint64 id) {
        stopFollowed(id);
        queue->remove(id);
    });
    // An edit of audio.cfg or ytdlp.cfg counts for what starts again.
    connect(queuePanel, &QueuePanel::retryRequested, this, &MainWindow::refreshSettings);
    connect(queuePanel, &QueuePanel::resumeRequested, this, &MainWindow::refreshSettings);
    connect(queuePanel, &QueuePanel::resumeAllRequested, this, &MainWindow::refreshSettings);
    connect(queuePanel, &QueuePanel::retryRequested, queue.get(), &DownloadQueue::retry);
    connect(queuePanel, &QueuePanel::resumeRequested, queue.get(), &DownloadQueue::resume);
    connect(queuePanel, &QueuePanel::resumeAllRequested, queue.get(), &DownloadQueue::resumeAll);
    connect(queuePanel, &QueuePanel::clearFinishedRequested, queue.get(),
            &DownloadQueue::clearFinished);
    connect(queuePanel, &QueuePanel::openFolderRequested, this, &MainWindow::openItemFolder);

    // Downloads left unfinished by the last run come back paused.
    const QString loaded = queue->load();
    for (const QueueItem &item : queue->items())
        showQueueItem(item.id);
    if (!loaded.isEmpty())
        showCause(loaded);
}

void MainWindow::showQueueItem(qint64 id) {
    if (const QueueItem *item = queue->item(id))
        queuePanel->model()->setRow(RowOf(*item));
    updateQueueShown();
}

void MainWindow::updateQueueShown() {
    if (addingFollowed_)
        return;
    const int rows = queuePanel->model()->rowCount();
    const bool shown = rows > 1 || (rows == 1 && queuePanel->model()->row(0).id != followed_);
    if (shown == queuePanel->isVisibleTo(client))
        return;
    queuePanel->setVisible(shown);
    layoutBelow();
}

void MainWindow::queueItemEnded(qint64 id, const JobResult &result) {
    if (id != followed_ || closing_)
        return;
    // The form already holds the next download's address: it stays, and the
    // list, shown now, tells how this one ended.
    if (formReused_) {
        followed_ = 0;
        updateQueueShown();
        if (result.status == JobResult::Status::Done) {
            log(QStringLiteral("Saved: ") + result.path);
            NotifyDesktop(QStringLiteral("Saved: ") + QFileInfo(result.path).fileName());
        }
        return;
    }
    jobEnded(result);
}

void MainWindow::openItemFolder(qint64 id) {
    const QueueItem *item = queue->item(id);
    if (!item || item->path.isEmpty())
        return;
    const QString folder = QFileInfo(item->path).absolutePath();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        notice(QStringLiteral("No file manager could be started. The file is ") + item->path);
}

bool MainWindow::confirmClose() {
    int running = 0;
    for (const QueueItem &item : queue ? queue->items() : QList<QueueItem>())
        running += IsRunning(item.state) || item.state == ItemState::Waiting ? 1 : 0;
    if (running == 0)
        return true;
    QMessageBox ask(
        QMessageBox::Question, windowTitle(),
        (running == 1 ? QStringLiteral("A download is running.")
                      : QStringLiteral("%1 downloads are running.").arg(running)) +
            QStringLiteral(" Stop and close?\nWhat they have fetched is kept: they wait in the "
                           "list, paused, and continue when resumed at the next start."),
        QMessageBox::Yes | QMessageBox::No, this);
    ask.setDefaultButton(QMessageBox::Yes);
    ask.setTextFormat(Qt::PlainText);
    ask.setPalette(palette());
    return ask.exec() == QMessageBox::Yes;
}
