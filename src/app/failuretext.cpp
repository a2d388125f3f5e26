#include "app/failuretext.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

bool IsLocalCause(const QString &cause) {
    if (cause.contains(QLatin1String("target folder")) ||
        cause.contains(QLatin1String("leaves no file name")))
        return true;
    for (int err : {ENOSPC, EDQUOT, EROFS, EACCES, EPERM, ENOENT, ENOTDIR, EFBIG, EIO})
        if (cause.contains(QString::fromLocal8Bit(std::strerror(err))))
            return true;
    return false;
}

QString CauseStatus(const QString &cause) {
    return QStringLiteral("STATUS: ERROR: ") + cause.trimmed();
}

QString KeptElsewhereStatus(const QString &path, const QString &note) {
    QString cause = note.left(note.indexOf(QLatin1String("; the file was kept")));
    cause = cause.mid(cause.lastIndexOf(QLatin1String(": ")) + 1).trimmed();
    return QStringLiteral("STATUS: Saved in ") + QFileInfo(path).absolutePath() +
           QStringLiteral(" (download folder: ") + cause + QLatin1Char(')');
}
