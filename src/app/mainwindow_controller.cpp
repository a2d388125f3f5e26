// The commands of the check-and-download flow and the window's reset.
#include "app/accessibility.h"
#include "app/inputtext.h"
#include "app/mainwindow.h"
#include "controls/busybar.h"
#include "controls/validationmarker.h"
#include "core/errors.h"
#include "core/fileutil.h"
#include "core/joblock.h"
#include "media/ffmpegrunner.h"
#include "pageanalysis/pagecheck.h"
#include "pipelines/downloadjob.h"
#include "pipelines/formattable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

int SelectedRow(const QComboBox *box) {
    const int index = box->currentIndex();
    if (index >= 0 && box->currentText() == box->itemText(index))
        return index;
    return box->findText(box->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void MainWindow::updateMarkers() {
    progressBar->setValue(0);
    addressMarker->setOn(!addressField->text().isEmpty());
    titleMarker->setOn(!titleField->text().isEmpty());
    formatMarker->setOn(!kindList->currentText().isEmpty());
    qualityMarker->setOn(!qualityList->currentText().isEmpty());
    updateFolderMarker();
}

QString MainWindow::folder() const {
    return ResolvedFolder(folderField->text());
}

void MainWindow::updateFolderMarker() {
    // The field shows where a relative or "~" folder really is.
    if (const QString resolved = folder(); resolved != folderField->text())
        folderField->setText(resolved);
    folderMarker->setOn(QFileInfo(folder()).isDir());
    const QString problem = FolderProblem(folder());
    folderMarker->setToolTip(problem);
    folderMarker->setAccessibleDescription(problem);
}

void MainWindow::showStatus(const QString &text, const QColor &color) {
    QPalette palette = statusLine->palette();
    palette.setColor(QPalette::WindowText, color);
    statusLine->setPalette(palette);
    // A cause with a long path keeps its end, where the reason is; the whole
    // text is in the tooltip and the accessible name.
    const QString shown =
        statusLine->fontMetrics().elidedText(text, Qt::ElideMiddle, statusLine->width() - 4);
    statusLine->setText(shown);
    statusLine->setToolTip(shown == text ? QString() : text);
    AnnounceStatus(statusLine, text);
    emit statusShown(text);
}

void MainWindow::resetToReady() {
    command_->fire();
    cancelReset.start();
    checkUrlButton->setEnabled(true);
    downloadButton->setEnabled(false);
    progressBar->setValue(0);
    addressField->clear();
    titleField->clear();
    qualityList->setEditText(QString());
    // A conversion clears the address caption; the ready state shows it again.
    addressLabel->setText(QStringLiteral("1. YouTube URL:"));
    showStatus(cancelNotice_.isActive() ? QStringLiteral("STATUS: Download Cancelled...")
                                        : QStringLiteral("STATUS: READY"));
    progressBar->setValue(0);
    updateMarkers();
    stepLabel->hide();
    checkingLabel->hide();
    busyBar->setAnimating(false);
    setVideosShown(false); // they were of the address just cleared
}

void MainWindow::download() {
    updateMarkers();
    if (!(addressMarker->isOn() && titleMarker->isOn() && formatMarker->isOn() &&
          qualityMarker->isOn() && folderMarker->isOn())) {
        showStatus(QStringLiteral("STATUS: Errors. See Red markers and correct ..."));
        return;
    }
    // Typed text that names no entry would start a job that cannot go anywhere.
    const int kind = SelectedRow(kindList);
    if (kind < 0)
        throw JobError("\"" + kindList->currentText().toStdString() +
                       "\" is neither \"Video \" nor \"Audio only \"");
    QComboBox *format = kind == 0 ? videoFormatList : audioFormatList;
    const int formatRow = SelectedRow(format);
    if (formatRow < 0)
        throw JobError("\"" + format->currentText().toStdString() + "\" is not one of the formats");
    const int quality = SelectedRow(qualityList);
    if (quality < 0 || quality >= streamUrls.size())
        throw JobError("no quality entry is selected");
    const QString target =
        DownloadTarget(folder(), titleField->text(), qualityList->itemText(quality));

    cancelNotice_.stop();
    showStatus(QStringLiteral("STATUS: Starting Download ..."));

    auto lock = std::make_unique<JobLock>();
    if (lock->tryAcquire() != JobLock::Attempt::Held)
        throw JobError("another Tavrix job is using the temporary folder");
    jobLock_ = std::move(lock);
    // Everything the job needs is taken now: changing the lists later does not reach it.
    DownloadRequest request;
    request.kind = kind == 0 ? DownloadRequest::Kind::Video : DownloadRequest::Kind::Audio;
    request.url = streamUrls.at(quality);
    request.fileName = target;
    request.folder = folder();
    request.row = formatRow;
    request.normalize = normalizeBox->isChecked();
    request.pageUrl = addressField->text();
    request.pick = PickYtdlp(pageCheck->ytdlpFound(), quality, kind == 1);
    request.transfer = transferOptions_;
    jobTarget_ = target;
    job_ = std::make_unique<DownloadJob>(*this, *runner, std::move(request));
    connect(job_.get(), &DownloadJob::finished, this, &MainWindow::jobEnded);
    renewCommand(); // the job must hear the next Cancel
    // Cancel drops the job: its transfer aborts, its children end, its files go.
    connect(command_.get(), &CancelToken::cancelled, this, &MainWindow::endJob,
            Qt::UniqueConnection);
    // The job goes on in the event loop; its result resets the window.
    job_->start();
    checkUrlButton->setEnabled(false);
    downloadButton->setEnabled(false);
    cancelButton->setFocus(); // what can act while the job runs
    logView->appendPlainText(QStringLiteral("Empezamos ..."));
}

void MainWindow::endJob() {
    // Dropping the job ends its transfer, its child processes (the runner's
    // too) and removes its temporary files at once.
    job_.reset();
    jobLock_.reset();
}

void MainWindow::cancel() {
    command_->fire(); // ends the running check or job
    cancelReset.start();
    // The confirmation stays readable a moment before READY comes back.
    cancelNotice_.start();
    showCancelled();
    checkUrlButton->setFocus(); // the next thing to do
}

void MainWindow::finishCancelReset() {
    cancelResetDone = true;
    showCancelled();
    cancelReset.stop();
}

void MainWindow::showCancelled() {
    checkUrlButton->setEnabled(true);
    downloadButton->setEnabled(false);
    progressBar->setValue(0);
    resetToReady();
}

void MainWindow::closeWindow() {
    close();
}

void MainWindow::kindChanged() {
    switch (kindList->currentIndex()) {
    case 0:
        videoOptions->setEnabled(true);
        audioOptions->setEnabled(false);
        break;
    case 1:
        videoOptions->setEnabled(false);
        audioOptions->setEnabled(true);
        break;
    default:
        break;
    }
}

void MainWindow::normalizeToggled() {
    // Ticking the box reaches a running job only when its format admits normalisation.
    const int row = jobState.audioRow; // the running job's, set when it started
    const bool admits =
        !jobLock_ || (row >= 0 && row < kAudioRowCount && AudioRow(row).normalizable);
    jobState.normalize = normalizeBox->isChecked() && admits;
}
