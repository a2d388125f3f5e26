/*
 * Narrows the queue's signals, which carry an item id, to those of one followed item, and sends
 * commands for that id back to the queue. start sets the id; the handlers, running, cancel and
 * setNormalize test it, and removal of the item or forget sets it back to 0.
 */
#include "app/followeddownload.h"

#include "core/queueitem.h"
#include "pipelines/downloadqueue.h"
#include "pipelines/formattable.h"

FollowedDownload::FollowedDownload(DownloadQueue &queue, QObject *parent)
    : QObject(parent), queue_(queue) {
    connect(&queue_, &DownloadQueue::itemStatus, this, [this](qint64 id, const QString &text) {
        // The item's own check of its page speaks of a form it does not show.
        const QueueItem *item = queue_.item(id);
        if (is(id) && item && item->state != ItemState::Checking)
            emit status(text);
    });
    connect(&queue_, &DownloadQueue::itemStep, this, [this](qint64 id, const QString &caption) {
        if (is(id))
            emit step(caption);
    });
    connect(&queue_, &DownloadQueue::itemPosition, this, [this](qint64 id, int percent) {
        if (is(id))
            emit position(percent);
    });
    connect(&queue_, &DownloadQueue::itemFinished, this,
            [this](qint64 id, const JobResult &result) {
                if (is(id))
                    emit ended(result);
            });
    connect(&queue_, &DownloadQueue::itemRemoved, this, [this](qint64 id) {
        if (is(id))
            id_ = 0;
    });
}

void FollowedDownload::start(const QueueItem &item) {
    // Cleared before add, so that signals sent while the queue adds the item are not matched
    // against the previous download's id.
    id_ = 0;
    stopped_ = false;
    holdsForm_ = true;
    id_ = queue_.add(item);
}

bool FollowedDownload::running() const {
    const QueueItem *item = id_ ? queue_.item(id_) : nullptr;
    return item && !stopped_ && (IsRunning(item->state) || item->state == ItemState::Waiting);
}

void FollowedDownload::cancel() {
    if (!running())
        return;
    queue_.cancel(id_);
    // From here running() is false even while the queue's item is still in a running state, so a
    // second cancel stops at the guard.
    stopped_ = true;
}

void FollowedDownload::forget() {
    id_ = 0;
}

void FollowedDownload::setNormalize(bool normalize) {
    const QueueItem *item = id_ ? queue_.item(id_) : nullptr;
    if (!item || !IsRunning(item->state))
        return;
    // The row is range-checked before AudioRow is called. For a format that does not admit it the
    // queue is told false, whatever the box says.
    const bool admits = item->kind == DownloadKind::Audio && item->row >= 0 &&
                        item->row < kAudioRowCount && AudioRow(item->row).normalizable;
    queue_.setNormalize(id_, normalize && admits);
}
