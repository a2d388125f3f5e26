// The small commands around the main flow: folder, log, guide, donation page.
#include "errors.h"
#include "site.h"
#include "tform1.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextBlock>
#include <QUrl>

// Handles the small buttons beside the main flow: choosing a folder, saving the log, opening the
// guide and opening the donation page. guarded() runs these handlers, so the JobError of a failed
// log save reaches AppException and puts the window in its error state.
void TForm1::ZorvSwitch11Click() {
    const QString folder = QFileDialog::getExistingDirectory(this, QString(), jsdFolder);
    if (!folder.isEmpty())
        downloadto->setText(folder);
}

void TForm1::Button1Click() {
    QString path = downloadto->text();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += QStringLiteral("log.txt");

    QByteArray content;
    // An empty document still has one block, which would add a lone CRLF; with this test an empty
    // log gives an empty file.
    if (!Memo1->document()->isEmpty())
        for (QTextBlock block = Memo1->document()->begin(); block.isValid(); block = block.next())
            content += block.text().toUtf8() + "\r\n";
    // QSaveFile replaces an existing log.txt only in commit(), so a failed write leaves the
    // earlier log as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw JobError("cannot write " + path.toStdString());
}

void TForm1::Button5Click() {
    const QString name = QStringLiteral("Tavrix_Users_Guide.pdf");
    QString guide = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    if (!QFileInfo::exists(guide))
        guide = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                       QStringLiteral("tavrix/") + name);
    if (!guide.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(guide));
}

void TForm1::Image2Click() {
    QDesktopServices::openUrl(QUrl(SiteUrl() + QStringLiteral("/paypal/paypal_en.html")));
}
