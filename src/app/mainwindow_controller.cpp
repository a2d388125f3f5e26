// The commands of the check-and-download flow and the window's reset.
#include "app/accessibility.h"
#include "app/followeddownload.h"
#include "app/inputtext.h"
#include "app/mainwindow.h"
#include "app/queuepanel.h"
#include "controls/busybar.h"
#include "controls/validationmarker.h"
#include "core/errors.h"
#include "core/fileutil.h"
#include "core/queueitem.h"
#include "core/userinfo.h"
#include "pageanalysis/pagecheck.h"
#include "pipelines/downloadjob.h"
#include "pipelines/downloadqueue.h"
#include "pipelines/queueentries.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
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

void MainWindow::showStatus(const QString &rawText, const QColor &color) {
    const QString text = WithoutUserInfo(rawText);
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

void MainWindow::setState(State state) {
    if (!closing())
        state_ = state;
}

void MainWindow::resetToReady() {
    setState(State::Ready);
    command_->fire();
    cancelReset_.start();
    checkUrlButton->setEnabled(true);
    downloadButton->setEnabled(false);
    progressBar->setValue(0);
    addressField->clear();
    titleField->clear();
    qualityList->setEditText(QString());
    // A conversion clears the address caption; the ready state shows it again.
    addressLabel->setText(tr("1. YouTube URL:"));
    showStatus(cancelNotice_.isActive() ? tr("STATUS: Download Cancelled...")
                                        : tr("STATUS: READY"));
    progressBar->setValue(0);
    updateMarkers();
    stepLabel->hide();
    checkingLabel->hide();
    busyBar->setAnimating(false);
    setVideosShown(false); // they were of the address just cleared
}

std::pair<DownloadKind, int> MainWindow::formKindAndRow() const {
    // Typed text that names no entry would start a job that cannot go anywhere.
    const int kind = SelectedRow(kindList);
    if (kind < 0)
        throw JobError(
            tr("\"%1\" is neither \"%2\" nor \"%3\"")
                .arg(kindList->currentText(), kindList->itemText(0), kindList->itemText(1))
                .toStdString());
    QComboBox *format = kind == 0 ? videoFormatList : audioFormatList;
    const int formatRow = SelectedRow(format);
    if (formatRow < 0)
        throw JobError(
            tr("\"%1\" is not one of the formats").arg(format->currentText()).toStdString());
    return {kind == 1 ? DownloadKind::Audio : DownloadKind::Video, formatRow};
}

std::optional<QueueItem> MainWindow::itemFromForm(QString *target) {
    updateMarkers();
    if (!(addressMarker->isOn() && titleMarker->isOn() && formatMarker->isOn() &&
          qualityMarker->isOn() && folderMarker->isOn())) {
        showStatus(tr("STATUS: Errors. See Red markers and correct ..."));
        return std::nullopt;
    }
    const auto [kind, formatRow] = formKindAndRow();
    const int quality = SelectedRow(qualityList);
    if (quality < 0 || quality >= qualities_.size())
        throw JobError(tr("no quality entry is selected").toStdString());
    *target = DownloadTarget(folder(), titleField->text(), qualities_.at(quality));

    refreshSettings(); // the item runs with audio.cfg and ytdlp.cfg as they are now
    // Everything the item needs is taken now: changing the lists later does
    // not reach it. The queue checks the page again just before it starts
    // (stream addresses expire) and finds the quality in the fresh list.
    QueueItem item;
    item.pageUrl = addressField->text();
    if (const auto &found = pageCheck_->ytdlpFound(); found && found->entries.size() > 1) {
        item.entry = found->entry;
        item.videoKey = found->entries.at(found->entry).key; // found again by it, wherever it moves
    }
    item.title = titleField->text();
    item.kind = kind;
    item.row = formatRow;
    item.folder = folder();
    item.quality.quality = qualities_.at(quality);
    item.normalize = normalizeBox->isChecked();
    item.extras = extras_;
    return item;
}

void MainWindow::download() {
    QString target;
    const std::optional<QueueItem> item = itemFromForm(&target);
    if (!item)
        return;
    cancelNotice_.stop();
    showStatus(tr("STATUS: Starting Download ..."));
    jobTarget_ = target;
    renewCommand();
    setState(State::Following);
    followed_->start(*item);
    // The row says how many chapters the video has, as this check found them.
    if (const auto &found = pageCheck_->ytdlpFound())
        chapterCounts_.insert(followed_->id(), int(found->extras.chapters.size()));
    showQueueItem(followed_->id());
    // The next address can be checked while this one downloads. The focus
    // goes to the download's row in the list, not on to the next button.
    checkUrlButton->setEnabled(true);
    if (downloadButton->hasFocus())
        queuePanel->focusItem(followed_->id());
    else
        queuePanel->select(followed_->id());
    downloadButton->setEnabled(false);
    logView->appendPlainText(tr("Empezamos ..."));
}

void MainWindow::addVideos(bool all) {
    QList<int> entries;
    for (int row = 0; row < videosList->count(); ++row)
        if (all || videosList->item(row)->checkState() == Qt::Checked)
            entries << row;
    if (entries.isEmpty()) {
        showStatus(tr("STATUS: No video is ticked in the list"));
        return;
    }
    QString target;
    const std::optional<QueueItem> form = itemFromForm(&target);
    if (!form)
        return;
    // Each video with the chosen kind and format, named by its own title.
    // The others ask for the chosen quality too, and the queue takes their
    // nearest lower height when they lack it; a quality without a height
    // gives nothing to go by, so they take their first (best) one.
    const bool byHeight = form->quality.quality && form->quality.quality->height > 0;
    const auto &found = pageCheck_->ytdlpFound();
    for (const int entry : entries) {
        QueueItem item = *form;
        if (entry != item.entry && !byHeight)
            item.quality = {};
        if (found && entry < found->entries.size()) {
            item = ListedVideo(item, found->entries.at(entry), entry);
        } else {
            item.entry = entry;
            item.title.clear();
        }
        queue_->add(item);
    }
    showStatus(tr("STATUS: %n videos added to the downloads", "", int(entries.size())));
}

bool MainWindow::jobRunning() const {
    return followed_ && followed_->running();
}

qint64 MainWindow::followedId() const {
    return followed_ ? followed_->id() : 0;
}

bool MainWindow::checkRunning() const {
    return pageCheck_->running();
}

void MainWindow::cancel() {
    // A check running ends; else the followed download does.
    const bool checking = checkRunning();
    command_->fire();
    if (!checking)
        followed_->cancel(); // it ends in a moment; for the window, now
    cancelReset_.start();
    // The confirmation stays readable a moment before READY comes back.
    cancelNotice_.start();
    showCancelled();
    checkUrlButton->setFocus(); // the next thing to do
}

void MainWindow::finishCancelReset() {
    cancelResetDone_ = true;
    showCancelled();
    cancelReset_.stop();
}

void MainWindow::showCancelled() {
    checkUrlButton->setEnabled(true);
    downloadButton->setEnabled(false);
    progressBar->setValue(0);
    resetToReady();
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
