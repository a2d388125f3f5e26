// The update notice at start-up.
#include "fileutil.h"
#include "site.h"
#include "tform1.h"
#include "updatenotice.h"

#include <QDesktopServices>
#include <QUrl>

void TForm1::RunUpdateCheck() {
    if (DescargarAct(this, SiteUrl() + QStringLiteral("/update/vertavrix.txt"),
                     GetUserProfile() + QStringLiteral("vertavrix.txt")))
        QDesktopServices::openUrl(QUrl(SiteUrl() + QLatin1Char('/')));
}
