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
    State.FCancel = false;
    checkCancelled_ = false;
    checkNoticeShown_ = false;
    txtLink->setText(QGuiApplication::clipboard()->text());
    CheckBoxes();
    setStatusColor(Qt::black);
    Label9->show();
    mw1->setPosition(0);
    mw1->setActivo(true);

    const QString address = txtLink->text();
    // A run ended by Cancel or by closing the window is not tried again, and
    // what it found is not shown: the window has been reset meanwhile.
    const auto ended = [this] { return closing_ || checkCancelled_; };
    const bool found = Youtube->StartUrls(address) || (!ended() && Youtube->StartUrls(address));
    if (ended())
        return;
    if (found) {
        txtVideoTitle->setText(Youtube->DameTitle());
        State.Tipos = Youtube->DameTip();
        ComboBox1->clear();
        ComboBox1->addItems(State.Tipos);
        ComboBox1->setCurrentIndex(0);
        State.Urls = Youtube->DameUrls();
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
    State.Tipos.clear();
    State.Urls.clear();
    CheckBoxes();
    txtVideoTitle->setText(QStringLiteral("No video Found"));
    Label5->setText(QStringLiteral("STATUS: No videos Found..."));
    Label9->hide();
    mw1->setActivo(false);
}
