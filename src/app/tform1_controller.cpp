// The commands of the check-and-download flow and the window's reset.
#include "app/tform1.h"
#include "controls/jvswitch.h"
#include "controls/tzorvwait.h"
#include "core/errors.h"
#include "core/fileutil.h"
#include "core/joblock.h"
#include "media/ffmpegrunner.h"
#include "pageanalysis/uyoutube.h"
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

int ItemIndex(const QComboBox *box) {
    const int index = box->currentIndex();
    if (index >= 0 && box->currentText() == box->itemText(index))
        return index;
    return box->findText(box->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void TForm1::CheckBoxes() {
    ProgressBar1->setValue(0);
    jv1->setStateOn(!txtLink->text().isEmpty());
    jv2->setStateOn(!txtVideoTitle->text().isEmpty());
    jv3->setStateOn(!ComboBox2->currentText().isEmpty());
    jv4->setStateOn(!ComboBox1->currentText().isEmpty());
    jv5->setStateOn(QFileInfo(downloadto->text()).isDir());
}

void TForm1::CancelTexts() {
    command_->fire();
    cancelar.start();
    bffd1->setEnabled(true);
    bffd3->setEnabled(false);
    ProgressBar1->setValue(0);
    txtLink->clear();
    txtVideoTitle->clear();
    ComboBox1->setEditText(QString());
    // A conversion clears the address caption; the ready state shows it again.
    Label1->setText(QStringLiteral("1. YouTube URL:"));
    setStatusColor(Qt::black);
    Label5->setText(QStringLiteral("STATUS: READY"));
    ProgressBar1->setValue(0);
    CheckBoxes();
    step->hide();
    Label9->hide();
    mw1->setActivo(false);
}

void TForm1::bffd3Click() {
    CheckBoxes();
    if (!(jv1->StateOn() && jv2->StateOn() && jv3->StateOn() && jv4->StateOn() && jv5->StateOn())) {
        Label5->setText(QStringLiteral("STATUS: Errors. See Red markers and correct ..."));
        return;
    }
    // Typed text that names no entry would start a job that cannot go anywhere.
    const int kind = ItemIndex(ComboBox2);
    if (kind < 0)
        throw JobError("\"" + ComboBox2->currentText().toStdString() +
                       "\" is neither \"Video \" nor \"Audio only \"");
    QComboBox *format = kind == 0 ? ComboBox4 : ComboBox3;
    const int formatRow = ItemIndex(format);
    if (formatRow < 0)
        throw JobError("\"" + format->currentText().toStdString() + "\" is not one of the formats");
    bffd1->setEnabled(false);

    const int quality = ItemIndex(ComboBox1);
    if (quality < 0 || quality >= Urls.size())
        throw JobError("no quality entry is selected");
    const QString target =
        DownloadTarget(downloadto->text(), txtVideoTitle->text(), ComboBox1->itemText(quality));

    Label5->setText(QStringLiteral("STATUS: Starting Download ..."));
    repaint();

    jobLock_ = std::make_unique<JobLock>();
    if (jobLock_->tryAcquire() != JobLock::Attempt::Held)
        throw JobError("another Tavrix job is using the temporary folder");
    // Everything the job needs is taken now: changing the lists later does not reach it.
    DownloadRequest request;
    request.kind = kind == 0 ? DownloadRequest::Kind::Video : DownloadRequest::Kind::Audio;
    request.url = Urls.at(quality);
    request.fileName = target;
    request.folder = downloadto->text();
    request.row = formatRow;
    request.normalize = CheckBox1->isChecked();
    request.pick = PickYtdlp(Youtube->DameYtdlp(), quality, kind == 1);
    request.transfer = transferOptions_;
    job_ = std::make_unique<DownloadJob>(*this, *Runner, std::move(request));
    connect(job_.get(), &DownloadJob::finished, this, &TForm1::jobEnded);
    renewCommand(); // the job must hear the next Cancel
    // Cancel drops the job: its transfer aborts, its children end, its files go.
    connect(command_.get(), &CancelToken::cancelled, this, &TForm1::endJob, Qt::UniqueConnection);
    // The job goes on in the event loop; its result resets the window.
    job_->start();
    bffd3->setEnabled(false);
    Memo1->appendPlainText(QStringLiteral("Empezamos ..."));
}

void TForm1::endJob() {
    // Dropping the job ends its transfer, its child processes (the runner's
    // too) and removes its temporary files at once.
    job_.reset();
    jobLock_.reset();
}

void TForm1::bffd2Click() {
    command_->fire(); // ends the running check or job
    cancelar.start();
    setStatusColor(Qt::black);
    showCancelled();
}

void TForm1::cancelarTimer() {
    Cancelado = true;
    showCancelled();
    cancelar.stop();
}

void TForm1::showCancelled() {
    bffd1->setEnabled(true);
    bffd3->setEnabled(false);
    ProgressBar1->setValue(0);
    txtLink->setFocus();
    Label5->setText(QStringLiteral("STATUS: Download Cancelled..."));
    CancelTexts();
}

void TForm1::bffd4Click() {
    close();
}

void TForm1::ComboBox2Change() {
    switch (ComboBox2->currentIndex()) {
    case 0:
        gvc->setEnabled(true);
        gac->setEnabled(false);
        break;
    case 1:
        gvc->setEnabled(false);
        gac->setEnabled(true);
        break;
    default:
        break;
    }
}

void TForm1::CheckBox1Change() {
    // Ticking the box reaches a running job only when its format admits normalisation.
    const int row = State.audioRow; // the running job's, set when it started
    const bool admits =
        !jobLock_ || (row >= 0 && row < kAudioRowCount && AudioRow(row).normalizable);
    State.normalize = CheckBox1->isChecked() && admits;
}
