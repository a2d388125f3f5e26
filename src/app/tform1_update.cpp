// The update notice at start-up.
#include "app/tform1.h"
#include "app/updatenotice.h"
#include "core/fileutil.h"
#include "core/site.h"

#include <QDesktopServices>
#include <QUrl>

// The site's front page opens in the browser only when DescargarAct returns true; otherwise
// start-up goes on with nothing opened.
void TForm1::RunUpdateCheck() {
    if (DescargarAct(this, SiteUrl() + QStringLiteral("/update/vertavrix.txt"),
                     SettingsFolder() + QStringLiteral("vertavrix.txt")))
        QDesktopServices::openUrl(QUrl(SiteUrl() + QLatin1Char('/')));
}
