// Check Url: the page check and what the window shows of its outcome.
#include "app/tform1.h"
#include "controls/jvswitch.h"
#include "controls/tzorvwait.h"
#include "pageanalysis/uyoutube.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void TForm1::bffd1Click() {
    cancelar.stop();
    renewCommand();
    checkNoticeShown_ = false;
    txtLink->setText(QGuiApplication::clipboard()->text());
    CheckBoxes();
    setStatusColor(Qt::black);
    Label9->show();
    mw1->setPosition(0);
    mw1->setActivo(true);

    checking_ = true;
    checkRepeated_ = false;
    checkAddress_ = txtLink->text();
    connect(Youtube.get(), &UYoutube::finished, this, &TForm1::checkEnded, Qt::UniqueConnection);
    connect(command_.get(), &CancelToken::cancelled, Youtube.get(), &UYoutube::Cancel,
            Qt::UniqueConnection);
    Youtube->start(checkAddress_);
}

void TForm1::checkEnded(const CheckResult &result) {
    // A run ended by Cancel or by closing the window is not tried again, and
    // what it found is not shown: the window has been reset meanwhile.
    if (result.status == CheckStatus::Cancelled || closing_ || FCancel()) {
        checking_ = false;
        return;
    }
    // A stream-map page may list its streams on a second fetch; yt-dlp's
    // answer about a page would only be repeated.
    if (!result.found() && !result.final && !checkRepeated_) {
        checkRepeated_ = true;
        Youtube->start(checkAddress_);
        return;
    }
    checking_ = false;
    if (result.found()) {
        txtVideoTitle->setText(Youtube->DameTitle());
        ComboBox1->clear();
        ComboBox1->addItems(Youtube->DameTip());
        ComboBox1->setCurrentIndex(0);
        Urls = Youtube->DameUrls();
        bffd1->setEnabled(true);
        bffd3->setEnabled(true);
        Label5->setText(QStringLiteral("STATUS: Ready to Download ..."));
        Label9->hide();
        mw1->setActivo(false);
        CheckBoxes();
        return;
    }
    // The previous check's qualities go too: Download must not reach stale addresses.
    ComboBox1->clear();
    Urls.clear();
    CheckBoxes();
    txtVideoTitle->setText(QStringLiteral("No video Found"));
    Label5->setText(QStringLiteral("STATUS: No videos Found..."));
    Label9->hide();
    mw1->setActivo(false);
}
