#pragma once

#include <QString>

// Whether a job's cause lies with the local files (a removed, read-only or
// full folder, a title that makes no name) rather than with the transfer.
bool IsLocalCause(const QString &cause);

// A status line naming cause: "STATUS: ERROR: " and the cause.
QString CauseStatus(const QString &cause);

// The status after a download that went to another folder than asked: where
// it is and, from the job's note ("...: <cause>; the file was kept as ..."),
// why.
QString KeptElsewhereStatus(const QString &path, const QString &note);
