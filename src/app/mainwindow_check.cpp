// Check Url: the page check and what the window shows of its outcome.
#include "app/inputtext.h"
#include "app/mainwindow.h"
#include "controls/busybar.h"
#include "controls/validationmarker.h"
#include "pageanalysis/pagecheck.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void MainWindow::checkUrl() {
    checkAddress(QGuiApplication::clipboard()->text());
}

void MainWindow::checkAddress(const QString &text) {
    cancelReset.stop();
    cancelNotice_.stop();
    renewCommand();
    checkNoticeShown_ = false;
    addressField->setText(AddressAsPasted(text));
    updateMarkers();
    // Neither can act while the check runs: they look it, rather than
    // swallowing presses.
    const bool focusOnDisabled = checkUrlButton->hasFocus() || downloadButton->hasFocus();
    checkUrlButton->setEnabled(false);
    downloadButton->setEnabled(false);
    if (focusOnDisabled)
        cancelButton->setFocus();
    checkingLabel->show();
    busyBar->setPosition(0);
    busyBar->setAnimating(true);

    checking_ = true;
    checkRepeated_ = false;
    checkAddress_ = addressField->text();
    connect(pageCheck.get(), &PageCheck::finished, this, &MainWindow::checkEnded,
            Qt::UniqueConnection);
    connect(command_.get(), &CancelToken::cancelled, pageCheck.get(), &PageCheck::cancel,
            Qt::UniqueConnection);
    pageCheck->start(checkAddress_);
}

void MainWindow::checkEnded(const CheckResult &result) {
    // A run ended by Cancel or by closing the window is not tried again, and
    // what it found is not shown: the window has been reset meanwhile.
    if (result.status == CheckStatus::Cancelled || closing_ || commandCancelled()) {
        checking_ = false;
        return;
    }
    // A stream-map page may list its streams on a second fetch; yt-dlp's
    // answer about a page would only be repeated.
    if (!result.found() && !result.final && !checkRepeated_) {
        checkRepeated_ = true;
        pageCheck->start(checkAddress_);
        return;
    }
    checking_ = false;
    if (result.found()) {
        titleField->setText(pageCheck->title());
        qualityList->clear();
        qualityList->addItems(pageCheck->qualities());
        qualityList->setCurrentIndex(0);
        streamUrls = pageCheck->streamUrls();
        checkUrlButton->setEnabled(true);
        downloadButton->setEnabled(true);
        showStatus(QStringLiteral("STATUS: Ready to Download ..."));
        checkingLabel->hide();
        busyBar->setAnimating(false);
        updateMarkers();
        if (cancelButton->hasFocus())
            downloadButton->setFocus();
        return;
    }
    // The previous check's qualities go too: Download must not reach stale addresses.
    qualityList->clear();
    streamUrls.clear();
    updateMarkers();
    titleField->setText(QStringLiteral("No video Found"));
    showStatus(QStringLiteral("STATUS: No videos Found..."));
    checkUrlButton->setEnabled(true);
    checkingLabel->hide();
    busyBar->setAnimating(false);
    if (cancelButton->hasFocus())
        checkUrlButton->setFocus();
}
