/*
 * Finds a file-system cause by searching the message for strerror's texts, worded in this
 * process's current locale.
 */
#include "core/causekind.h"

#include <cerrno>
#include <cstring>

CauseKind SystemCauseIn(const QString &said, CauseKind otherwise) {
    for (int err : {ENOSPC, EDQUOT, EROFS, EACCES, EPERM, ENOENT, ENOTDIR, EFBIG, EIO})
        if (said.contains(QString::fromLocal8Bit(std::strerror(err))))
            return CauseKind::Local;
    return otherwise;
}
