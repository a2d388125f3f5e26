#pragma once

#include "core/causekind.h"

#include <QString>

// The status after a job that failed before the conversion's verdict: a
// cause of our side (a removed, read-only or full folder, a title that makes
// no name) is named; any other (the network, the server, a tool) asks for
// another check.
QString JobErrorStatus(CauseKind kind, const QString &cause);

// A status line naming cause: "STATUS: ERROR: " and the cause.
QString CauseStatus(const QString &cause);

// The status after a download that went to another folder than asked: where
// it is and, from the job's note ("...: <cause>; the file was kept as ..."),
// why.
QString PlacedElsewhereStatus(const QString &path, const QString &note);

// The notice of a page the check refused, at address.
QString RefusedPageNotice(const QString &address);
