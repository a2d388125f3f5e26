/*
 * Words the status lines and notices for failed, redirected and refused downloads, each translated
 * under one context.
 */
#include "app/failuretext.h"

#include <QCoreApplication>
#include <QFileInfo>

QString JobErrorStatus(CauseKind kind, const QString &cause) {
    return kind == CauseKind::Local
               ? CauseStatus(cause)
               : QCoreApplication::translate(
                     "FailureText", "STATUS: ERROR DOWNLOADING. Press CANCEL and CHECK URL Again.");
}

QString CauseStatus(const QString &cause) {
    return QCoreApplication::translate("FailureText", "STATUS: ERROR: %1").arg(cause.trimmed());
}

// Cuts the cause out of the note: "A: disk full; the file was kept as B" is cut at the marker to
// "A: disk full", then after the last ": " to "disk full". A note without either mark is used
// whole, and a cause that itself holds ": " keeps only its last part.
QString PlacedElsewhereStatus(const QString &path, const QString &note) {
    QString cause = note.left(note.indexOf(QLatin1String("; the file was kept")));
    cause = cause.mid(cause.lastIndexOf(QLatin1String(": ")) + 1).trimmed();
    return QCoreApplication::translate("FailureText", "STATUS: Saved in %1 (download folder: %2)")
        .arg(QFileInfo(path).absolutePath(), cause);
}

QString RefusedPageNotice(const QString &address) {
    return QCoreApplication::translate("FailureText",
                                       "failure: the page at %1 is not a watch page (it links to "
                                       "no video of the site), so there is nothing to download "
                                       "from it.")
        .arg(address);
}
