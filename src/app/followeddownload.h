#pragma once

#include "core/jobresult.h"

#include <QObject>
#include <QString>

class DownloadQueue;
struct QueueItem;

// The download the window follows: the item its Download added last. Passes
// on that item's status, step, position and end from the queue, and acts on
// it (Cancel, the normalise box) through the queue's public commands only.
class FollowedDownload : public QObject {
    Q_OBJECT
public:
    explicit FollowedDownload(DownloadQueue &queue, QObject *parent = nullptr);

    // Adds item to the queue and follows it from now on. The id is known
    // only once the queue has added it: its signals about it (the new row
    // among them) arrive before id() names it.
    void start(const QueueItem &item);

    // 0 when nothing is followed (or the item was removed).
    qint64 id() const { return id_; }
    bool is(qint64 id) const { return id_ != 0 && id == id_; }
    // It waits or runs, and Cancel has not stopped it.
    bool running() const;
    // Cancel: the queue ends it; for the window it has ended now.
    void cancel();
    // Stopped from the list: the queue is told by the list's command.
    void markStopped() { stopped_ = true; }

    // Whether its end resets the form: until a check starts for another address.
    bool holdsForm() const { return holdsForm_; }
    void releaseForm() { holdsForm_ = false; }
    void forget();

    // The normalise box reaches the running item when its format admits it.
    void setNormalize(bool normalize);

signals:
    void status(const QString &text);
    void step(const QString &caption);
    void position(int percent);
    void ended(const JobResult &result);

private:
    DownloadQueue &queue_;
    qint64 id_ = 0;
    bool stopped_ = false; // Cancel or the list has stopped it
    bool holdsForm_ = false;
};
