#include "app/failuretext.h"

#include <QFileInfo>

QString JobErrorStatus(CauseKind kind, const QString &cause) {
    return kind == CauseKind::Local
               ? CauseStatus(cause)
               : QStringLiteral("STATUS: ERROR DOWNLOADING. Press CANCEL and CHECK URL Again.");
}

QString CauseStatus(const QString &cause) {
    return QStringLiteral("STATUS: ERROR: ") + cause.trimmed();
}

QString PlacedElsewhereStatus(const QString &path, const QString &note) {
    QString cause = note.left(note.indexOf(QLatin1String("; the file was kept")));
    cause = cause.mid(cause.lastIndexOf(QLatin1String(": ")) + 1).trimmed();
    return QStringLiteral("STATUS: Saved in ") + QFileInfo(path).absolutePath() +
           QStringLiteral(" (download folder: ") + cause + QLatin1Char(')');
}

QString RefusedPageNotice(const QString &address) {
    return QStringLiteral("failure: the page at ") + address +
           QStringLiteral(" is not a watch page (it links to no video of the site), so there is "
                          "nothing to download from it.");
}
