// The window's side of yt-dlp's updates: the action and keeping it current.
#include "app/mainwindow.h"
#include "app/ytdlpupdatecontrol.h"
#include "pageanalysis/pagecheck.h"
#include "pipelines/downloadqueue.h"

void MainWindow::setUpYtdlpUpdates() {
    // A new yt-dlp goes in place only while no check or download may be using it.
    ytdlpUpdates_ = std::make_unique<YtdlpUpdateControl>(
        this, [this] { return queue_->running() || pageCheck_->running(); },
        [this](const QString &line) { log(line); });
    connect(queue_.get(), &DownloadQueue::idle, ytdlpUpdates_.get(),
            &YtdlpUpdateControl::jobsEnded);
}

QAction *MainWindow::updateYtdlpAction() const {
    return ytdlpUpdates_->updateAction();
}
