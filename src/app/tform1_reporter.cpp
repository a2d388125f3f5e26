// How the jobs' progress shows in the window.
#include "app/tform1.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

void TForm1::setStatus(const QString &text) {
    Label5->setText(text);
    // The converter's verdict on a failed run, written after the reset.
    if (text == QLatin1String("STATUS: ERROR"))
        showJobFailure();
}
int TForm1::position() const {
    return ProgressBar1->value();
}
void TForm1::setPosition(int value) {
    ProgressBar1->setValue(value);
}
int TForm1::maximum() const {
    return ProgressBar1->maximum();
}
void TForm1::setMaximum(int value) {
    ProgressBar1->setMaximum(value);
}

void TForm1::showStep(const QString &caption) {
    step->setText(caption);
    step->show();
}

void TForm1::log(const QString &line) {
    Memo1->appendPlainText(line);
}
void TForm1::clearUrlCaption() {
    Label1->clear();
}

void TForm1::showMessage(const QString &text) {
    // A check tries the page twice; the user hears about it once.
    if (checkNoticeShown_)
        return;
    checkNoticeShown_ = true;
    notice(text);
}

int TForm1::audioFormatIndex() const {
    return jobAudioRow_;
}
