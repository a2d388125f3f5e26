#pragma once

#include "core/queueitem.h"

#include <QHash>
#include <QObject>

class DownloadQueue;

// Tells the desktop how the downloads go: a notification for every download
// that is saved or fails, one when a run of several has ended ("3 downloads
// finished, 1 failed"), and the run's progress on the dock. A run is what
// was started while something ran or waited, up to the moment nothing does.
class DownloadNotices : public QObject {
    Q_OBJECT
public:
    explicit DownloadNotices(DownloadQueue &queue, QObject *parent = nullptr);

private:
    void changed(qint64 id);
    void showProgress();

    // What the dock shows: the whole percentage, the downloads still to end,
    // and whether the two are shown.
    struct DockProgress {
        int percent = 0;
        int count = 0;
        bool visible = false;
        bool operator==(const DockProgress &) const = default;
    };
    void showOnDock(const DockProgress &progress);

    DownloadQueue &queue_;
    QHash<qint64, ItemState> run_; // the run's items, as last seen
    int finished_ = 0;
    int failed_ = 0;
    DockProgress shown_; // as last sent: nothing is shown before a run
};
