// How the jobs' progress shows in the window.
#include "app/mainwindow.h"
#include "core/userinfo.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

void MainWindow::setStatus(const QString &text) {
    showStatus(text);
}
void MainWindow::setPosition(int percent) {
    progressBar->setValue(percent);
}

void MainWindow::showStep(const QString &caption) {
    stepLabel->setText(caption);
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
    // The page check's bare "failure" says what failed, in a sentence.
    if (text == QLatin1String("failure"))
        notice(QStringLiteral("failure: the page at ") + checkAddress_ +
               QStringLiteral(" is not a watch page (it links to no video of the site), so "
                              "there is nothing to download from it."));
    else
        notice(text);
}
