// The update notice at start-up.
#include "app/mainwindow.h"
#include "app/updatenotice.h"
#include "core/fileutil.h"
#include "core/site.h"

#include <QDesktopServices>
#include <QUrl>

void MainWindow::runUpdateCheck() {
    if (FetchUpdateNotice(this, SiteUrl() + QStringLiteral("/update/vertavrix.txt"),
                          SettingsFolder() + QStringLiteral("vertavrix.txt")))
        QDesktopServices::openUrl(QUrl(SiteUrl() + QLatin1Char('/')));
}
