// The update notice at start-up.
#include "app/mainwindow.h"
#include "app/updatenotice.h"
#include "core/fileutil.h"
#include "core/site.h"

#include <QDesktopServices>
#include <QUrl>

void MainWindow::runUpdateCheck() {
    // Runs beside the start-up: the window is live while the site answers.
    auto *check = new UpdateCheck(this);
    connect(check, &UpdateCheck::finished, this, [this, check](const QString &question) {
        check->deleteLater();
        if (question.isEmpty() || closing())
            return;
        if (AskAboutUpdate(this, question) && !closing())
            QDesktopServices::openUrl(QUrl(SiteUrl() + QLatin1Char('/')));
    });
    check->start(SiteUrl() + QStringLiteral("/update/vertavrix.txt"),
                 SettingsFolder() + QStringLiteral("vertavrix.txt"));
}
