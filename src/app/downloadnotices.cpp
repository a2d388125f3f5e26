/*
 * Follows the queue through its signals and turns changes of an item's state into desktop notices
 * and a progress on the dock. An added or changed item passes through changed(), which keeps run_
 * and the two counters and then calls showProgress(). That method works the figures out afresh
 * from the queue and, once nothing of the run runs or waits, clears run_ and the counters, so an
 * outcome has to be counted before it is called.
 */
#include "app/downloadnotices.h"

#include "app/desktopnotice.h"
#include "core/userinfo.h"
#include "pipelines/downloadqueue.h"

#include <QFileInfo>

DownloadNotices::DownloadNotices(DownloadQueue &queue, QObject *parent)
    : QObject(parent), queue_(queue) {
    connect(&queue_, &DownloadQueue::itemAdded, this, &DownloadNotices::changed);
    connect(&queue_, &DownloadQueue::itemChanged, this, &DownloadNotices::changed);
    connect(&queue_, &DownloadQueue::itemPosition, this, &DownloadNotices::showProgress);
    connect(&queue_, &DownloadQueue::itemRemoved, this, [this](qint64 id) {
        run_.remove(id);
        showProgress();
    });
}

void DownloadNotices::changed(qint64 id) {
    const QueueItem *item = queue_.item(id);
    if (!item)
        return;
    const bool active = IsRunning(item->state) || item->state == ItemState::Waiting;
    const auto seen = run_.constFind(id);
    if (seen == run_.constEnd()) {
        // Paused items from the last run join when they are resumed.
        if (active)
            run_.insert(id, item->state);
        showProgress();
        return;
    }
    // Copied before the write below, since seen points at the entry being overwritten. Comparing
    // the two states gives one notice for a download that ends, however often the queue reports it
    // in that state.
    const ItemState before = *seen;
    run_[id] = item->state;
    if (before != item->state && item->state == ItemState::Done) {
        ++finished_;
        NotifyDesktop(tr("Saved: %1").arg(QFileInfo(item->path).fileName()), item->path);
    } else if (before != item->state && item->state == ItemState::Failed) {
        ++failed_;
        NotifyDesktop(
            tr("Download failed: %1")
                .arg(WithoutUserInfo(item->title.isEmpty() ? item->pageUrl : item->title)),
            WithoutUserInfo(item->cause));
    }
    showProgress();
}

void DownloadNotices::showOnDock(const DockProgress &progress) {
    // Every progress tick of every item comes here; the dock hears only what
    // it would show differently.
    if (progress == shown_)
        return;
    shown_ = progress;
    ShowLauncherProgress(progress.percent / 100.0, progress.count, progress.visible);
}

void DownloadNotices::showProgress() {
    int left = 0;
    double sum = 0;
    // Items that no longer run or wait count as 100, so the percentage covers the whole run: one
    // saved, one at 50 and one waiting give (100 + 50 + 0) / 3 = 50, with two left.
    for (auto it = run_.cbegin(); it != run_.cend(); ++it) {
        const QueueItem *item = queue_.item(it.key());
        const bool active = item && (IsRunning(item->state) || item->state == ItemState::Waiting);
        left += active ? 1 : 0;
        sum += !item || !active ? 100 : item->state == ItemState::Waiting ? 0 : item->percent;
    }
    if (run_.isEmpty())
        return;
    if (left > 0) {
        showOnDock({int(sum / double(run_.size())), left, true});
        return;
    }
    // The run has ended.
    showOnDock({100, 0, false});
    // A single outcome has had its own notice already.
    if (finished_ + failed_ > 1) {
        const QString done =
            finished_ == 1 ? tr("1 download finished") : tr("%n downloads finished", "", finished_);
        NotifyDesktop(failed_ == 0 ? done : done + tr(", %n failed", "", failed_));
    }
    run_.clear();
    finished_ = failed_ = 0;
}
