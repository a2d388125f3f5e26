// The history window and what it hands back to the downloads.
#include "app/historydialog.h"
#include "app/mainwindow.h"
#include "controls/validationmarker.h"
#include "history/downloadhistory.h"

void MainWindow::openHistory() {
    if (!historyDialog_) {
        historyDialog_ = new HistoryDialog(DownloadHistory::defaultPath(), this);
        historyDialog_->setAttribute(Qt::WA_DeleteOnClose);
        connect(historyDialog_, &HistoryDialog::downloadAgain, this, &MainWindow::downloadAgain);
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
        showStatus(QStringLiteral("STATUS: Errors. See Red markers and correct ..."));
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
