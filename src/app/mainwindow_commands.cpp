// The small commands around the main flow: folder, log, guide, donation page.
#include "app/boxtext.h"
#include "app/mainwindow.h"
#include "core/errors.h"
#include "core/site.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextBlock>
#include <QUrl>

// The dialog opens at folderDialogStart_; dismissing it leaves the folder field as it was.
void MainWindow::selectFolder() {
    QFileDialog dialog(this, QString(), folderDialogStart_);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setPalette(palette());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        folderField->setText(dialog.selectedFiles().constFirst());
}

// Writes the log as log.txt into the form's resolved folder, asking before it replaces one; a
// failed write is thrown as JobError, whereas answering No just returns.
void MainWindow::saveLog() {
    QString path = folder();
    // The root folder "/" already ends in a slash and must not get a second.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += QStringLiteral("log.txt");
    if (QFileInfo::exists(path)) {
        QMessageBox ask(QMessageBox::Question, windowTitle(),
                        tr("%1 already exists.\nDo you want to replace it?").arg(path),
                        QMessageBox::Yes | QMessageBox::No, this);
        // Enter pressed without reading keeps the existing log.
        ask.setDefaultButton(QMessageBox::No);
        SetBoxText(ask, ask.text(), BoxTextWidth(this));
        ask.setPalette(palette());
        if (ask.exec() != QMessageBox::Yes)
            return;
    }

    QByteArray content;
    // Even an empty document holds one block, so without this test an empty log would be saved as
    // a lone line break instead of zero bytes.
    if (!logView->document()->isEmpty())
        for (QTextBlock block = logView->document()->begin(); block.isValid(); block = block.next())
            content += block.text().toUtf8() + "\r\n";
    // QSaveFile writes to a temporary file and replaces log.txt only in commit(), so a failure on
    // the way leaves the earlier log whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw JobError(
            tr("cannot save the log as %1: %2").arg(path, file.errorString()).toStdString());
}

void MainWindow::showHelp() {
    const QString name = QStringLiteral("Tavrix_Users_Guide.pdf");
    // The guide beside the program wins over one in the data folders; locate() returns an empty
    // string when those have none either, which selects the first notice below.
    QString guide = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    if (!QFileInfo::exists(guide))
        guide = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                       QStringLiteral("tavrix/") + name);
    if (guide.isEmpty())
        notice(tr("The user's guide %1 was found neither beside the program (%2) nor in the "
                  "data folders (tavrix/%1).")
                   .arg(name, QCoreApplication::applicationDirPath()));
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(guide)))
        notice(
            tr("No program to show PDF files could be started. The user's guide is %1").arg(guide));
}

void MainWindow::openDonation() {
    const QString page = SiteUrl() + QStringLiteral("/paypal/paypal_en.html");
    // When no browser starts, the notice shows the address so that the user can open it by hand.
    if (!QDesktopServices::openUrl(QUrl(page)))
        notice(tr("No web browser could be started. The donation page is %1").arg(page));
}
