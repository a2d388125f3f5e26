// The history window and what it hands back to the downloads.
#include "app/historydialog.h"
#include "app/mainwindow.h"
#include "controls/validationmarker.h"
#include "history/downloadhistory.h"
#include "pipelines/downloadqueue.h"

void MainWindow::openHistory() {
    if (!historyDialog_) {
        historyDialog_ = new HistoryDialog(DownloadHistory::defaultPath(), this);
        historyDialog_->setAttribute(Qt::WA_DeleteOnClose);
        connect(historyDialog_, &HistoryDialog::downloadAgain, this, &MainWindow::downloadAgain);
        // A download that ends while it is open shows in it.
        connect(queue_.get(), &DownloadQueue::itemFinished, historyDialog_,
                [dialog = historyDialog_.data()](qint64, const JobResult &result) {
                    if (result.status == JobResult::Status::Done)
                        dialog->refresh();
                });
    }
    historyDialog_->show();
    historyDialog_->raise();
    historyDialog_->activateWindow();
}

// As a dropped address: the form's folder and normalisation, the entry's
// format row where it names one, else the form's.
void MainWindow::downloadAgain(const QString &page, const QString &format) {
    updateFolderMarker();
    if (!folderMarker->isOn()) {
        showStatus(tr("STATUS: Errors. See Red markers and correct ..."));
        return;
    }
    std::pair<DownloadKind, int> row;
    if (const auto recorded = FormatRowOfText(format)) {
        row = *recorded;
    } else {
        try {
            row = formKindAndRow();
        } catch (const std::exception &error) { // typed text that names no row
            AppException(&error);
            return;
        }
    }
    refreshSettings();
    queuePage(page, row.first, row.second);
    showStatus(tr("STATUS: Added to the downloads again: %1").arg(page));
}
