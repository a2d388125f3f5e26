// Check Url: the page check and what the window shows of its outcome.
#include "app/addressintake.h"
#include "app/followeddownload.h"
#include "app/inputtext.h"
#include "app/mainwindow.h"
#include "controls/busybar.h"
#include "controls/validationmarker.h"
#include "pageanalysis/checkagain.h"
#include "pageanalysis/pagecheck.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>

void MainWindow::checkUrl() {
    const QString text = QGuiApplication::clipboard()->text();
    // A list of addresses on the clipboard goes to the downloads.
    if (const HandedAddresses handed = AddressesInText(text); handed.addresses.size() > 1)
        return queueAddresses(handed);
    checkAddress(text);
}

void MainWindow::checkAddress(const QString &text) {
    entryChosen_ = false;
    startCheck(AddressAsPasted(text), 0);
}

void MainWindow::checkVideo() {
    const int row = videosList->currentRow();
    if (row < 0)
        return;
    entryChosen_ = true;
    startCheck(checkAddress_, row);
}

void MainWindow::startCheck(const QString &address, int entry) {
    cancelReset_.stop();
    cancelNotice_.stop();
    renewCommand();
    checkNoticeShown_ = false;
    addressField->setText(address);
    updateMarkers();
    // Neither can act while the check runs: they look it, rather than
    // swallowing presses.
    const bool focusOnDisabled = checkUrlButton->hasFocus() || downloadButton->hasFocus();
    checkUrlButton->setEnabled(false);
    downloadButton->setEnabled(false);
    checkVideoButton->setEnabled(false);
    if (focusOnDisabled || checkVideoButton->hasFocus())
        cancelButton->setFocus();
    checkingLabel->show();
    busyBar->setPosition(0);
    busyBar->setAnimating(true);

    setState(State::Checking);
    followed_->releaseForm(); // the form is the next download's now
    checkRepeated_ = false;
    checkAddress_ = addressField->text();
    pageCheck_->EntryIndex = entry;
    refreshSettings(); // an edit of ytdlp.cfg counts at the next check
    connect(pageCheck_.get(), &PageCheck::finished, this, &MainWindow::checkEnded,
            Qt::UniqueConnection);
    connect(command_.get(), &CancelToken::cancelled, pageCheck_.get(), &PageCheck::cancel,
            Qt::UniqueConnection);
    pageCheck_->start(checkAddress_);
}

void MainWindow::checkEnded(const CheckResult &result) {
    // A run ended by Cancel or by closing the window is not tried again, and
    // what it found is not shown: the window has been reset meanwhile.
    if (result.status == CheckStatus::Cancelled || closing() || commandCancelled())
        return;
    if (CheckAgain(result, checkRepeated_)) {
        checkRepeated_ = true;
        pageCheck_->start(checkAddress_);
        return;
    }
    if (result.found()) {
        setState(State::Checked);
        titleField->setText(pageCheck_->title());
        qualityList->clear();
        qualities_ = pageCheck_->qualities();
        qualityList->addItems(QualityLabels(qualities_));
        qualityList->setCurrentIndex(0);
        checkUrlButton->setEnabled(true);
        downloadButton->setEnabled(true);
        showStatus(tr("STATUS: Ready to Download ..."));
        checkingLabel->hide();
        busyBar->setAnimating(false);
        updateMarkers();
        showVideos();
        if (cancelButton->hasFocus())
            downloadButton->setFocus();
        return;
    }
    // The previous check's qualities go too: Download must not reach stale addresses.
    setState(State::NotFound);
    qualityList->clear();
    qualities_.clear();
    updateMarkers();
    titleField->setText(tr("No video Found"));
    showStatus(tr("STATUS: No videos Found..."));
    checkUrlButton->setEnabled(true);
    checkingLabel->hide();
    busyBar->setAnimating(false);
    // A chosen video that failed leaves the others of its page to choose.
    if (entryChosen_)
        checkVideoButton->setEnabled(true);
    else
        showVideos();
    if (cancelButton->hasFocus())
        checkUrlButton->setFocus();
}

void MainWindow::showVideos() {
    const auto &found = pageCheck_->ytdlpFound();
    const bool several = found && found->entries.size() > 1;
    if (several) {
        const QList<YtdlpEntry> &entries = found->entries;
        // A video of the same page checked from the list keeps the ticks.
        QSet<int> ticked;
        for (int row = 0;
             entryChosen_ && videosList->count() == entries.size() && row < videosList->count();
             ++row)
            if (videosList->item(row)->checkState() == Qt::Checked)
                ticked.insert(row);
        videosList->clear();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            auto *entry = new QListWidgetItem(
                QStringLiteral("%1. %2").arg(i + 1).arg(
                    entries.at(i).title.isEmpty() ? tr("(no title)") : entries.at(i).title),
                videosList);
            // Ticked ones go to the downloads with "Add ticked".
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            entry->setCheckState(ticked.contains(int(i)) ? Qt::Checked : Qt::Unchecked);
        }
        videosList->setCurrentRow(found->entry);
        videosLabel->setText(tr("The page holds %n videos; the qualities are those of video %1:",
                                "", int(entries.size()))
                                 .arg(found->entry + 1));
        checkVideoButton->setEnabled(true);
    }
    setVideosShown(several);
}

void MainWindow::setVideosShown(bool shown) {
    videosPart->setVisible(shown);
}
