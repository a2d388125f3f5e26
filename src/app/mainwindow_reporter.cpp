// How the jobs' progress shows in the window.
#include "app/mainwindow.h"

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
    logView->appendPlainText(line);
}
void MainWindow::showMessage(const QString &text) {
    // A check tries the page twice; the user hears about it once.
    if (checkNoticeShown_)
        return;
    checkNoticeShown_ = true;
    // The page check's bare "failure" says what failed, in a sentence.
    const QString shown =
        text == QLatin1String("failure")
            ? QStringLiteral("failure: the page at ") + checkAddress_ +
                  QStringLiteral(" is not a watch page (it links to no video of the site), so "
                                 "there is nothing to download from it.")
            : text;
    // Queued: the box waits for the user from the event loop, never inside
    // the step that reported it.
    QMetaObject::invokeMethod(
        this,
        [this, shown] {
            if (!closing_)
                notice(shown);
        },
        Qt::QueuedConnection);
}
