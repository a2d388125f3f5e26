// How the jobs' progress shows in the window.
#include "app/enginetext.h"
#include "app/failuretext.h"
#include "app/mainwindow.h"
#include "core/userinfo.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

void MainWindow::setStatus(const QString &text) {
    showStatus(ShownEngineStatus(text));
}
void MainWindow::setPosition(int percent) {
    progressBar->setValue(percent);
}

void MainWindow::showStep(const QString &caption) {
    stepLabel->setText(ShownEngineStep(caption));
    stepLabel->show();
}

void MainWindow::log(const QString &line) {
    // The log is shown and saved (log.txt): no address in it keeps its credentials.
    logView->appendPlainText(WithoutUserInfo(line));
}
void MainWindow::showMessage(const QString &text) {
    // A check tries the page twice; the user hears about it once.
    if (checkNoticeShown_)
        return;
    checkNoticeShown_ = true;
    // Queued: the box waits for the user from the event loop, never inside
    // the step that reported it.
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            if (!closing())
                notice(text);
        },
        Qt::QueuedConnection);
}

void MainWindow::showFailure(CauseKind kind) {
    // The check's refusal says what failed, in a sentence.
    if (kind == CauseKind::UnsupportedPage)
        showMessage(RefusedPageNotice(checkAddress_));
    else
        Reporter::showFailure(kind);
}
