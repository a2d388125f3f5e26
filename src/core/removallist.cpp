#include "core/removallist.h"

#include "core/errors.h"
#include "core/settingsfile.h"

#include <QDir>

QByteArrayList ReadRemovalList(const QStringList &folders) {
    QByteArrayList list;
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(RemovalListName());
        const SettingsFile file = ReadSettingsFile(path);
        if (!file.exists)
            continue;
        if (!file.problem.isEmpty())
            throw JobError("cannot read " + path.toStdString());
        const QList<QByteArray> lines = file.bytes.split('\n');
        for (qsizetype i = 0; list.size() < kRemovalListLength && i < lines.size(); ++i) {
            QByteArray line = lines.at(i);
            if (line.endsWith('\r'))
                line.chop(1);
            // The last piece is a line only when something follows the last newline.
            if (i + 1 < lines.size() || !line.isEmpty())
                list.append(line);
        }
        break;
    }
    return list;
}

bool WriteRemovalList(const QString &path, const QByteArrayList &entries) {
    return WriteSettingsFile(path, [&](const QByteArray &old) -> std::optional<QByteArray> {
        // The lines past the last entry the file may hold are no entries:
        // kept, which only a whole list can do without making them entries.
        qsizetype rest = 0;
        for (int line = 0; line < kRemovalListLength && rest >= 0; ++line) {
            rest = old.indexOf('\n', rest);
            if (rest >= 0)
                ++rest;
        }
        if (rest > 0 && rest < old.size() && entries.size() < kRemovalListLength)
            return std::nullopt;
        const QByteArray end = old.left(old.indexOf('\n')).endsWith('\r') ? "\r\n" : "\n";
        QByteArray text;
        for (const QByteArray &entry : entries.mid(0, kRemovalListLength))
            text += entry + end;
        return rest > 0 ? text + old.mid(rest) : text;
    });
}
