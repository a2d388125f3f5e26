#pragma once

#include <QByteArrayList>
#include <QString>
#include <QStringList>

// remove.cfg: the query parameters stripped from stream addresses, one a
// line ("name=" or "name=value"), at most 21; further lines are ignored.
inline constexpr int kRemovalListLength = 21;

inline QString RemovalListName() {
    return QStringLiteral("remove.cfg");
}

// The list from remove.cfg in the first of the folders that has one; empty
// when none has. Throws JobError when the file exists but cannot be read.
QByteArrayList ReadRemovalList(const QStringList &folders);
// Writes the entries (at most 21), the lines after the 21st kept as they
// were; false when it cannot, and when fewer than 21 entries would turn
// such lines into entries.
bool WriteRemovalList(const QString &path, const QByteArrayList &entries);
