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
}
void TForm1::setPosition(int percent) {
    ProgressBar1->setValue(percent);
}

void TForm1::showStep(const QString &caption) {
    step->setText(caption);
    step->show();
}

void TForm1::log(const QString &line) {
    Memo1->appendPlainText(line);
}
void TForm1::showMessage(const QString &text) {
    // A check tries the page twice; the user hears about it once.
    if (checkNoticeShown_)
        return;
    checkNoticeShown_ = true;
    notice(text);
}
