/*
 * Takes the site address from the environment or the build, dropping trailing slashes.
 */
#include "core/site.h"

QString SiteUrl() {
    QString site = qEnvironmentVariable("TAVRIX_SITE");
    // A variable set to nothing counts as unset.
    if (site.isEmpty())
        site = QStringLiteral(TAVRIX_DEFAULT_SITE);
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}
