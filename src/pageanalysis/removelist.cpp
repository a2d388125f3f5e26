#include "core/errors.h"
#include "core/settingsfile.h"
#include "pageanalysis/pagecheck.h"

#include <QDir>

namespace {

constexpr int MaxEntries = 21;

} // namespace

void PageCheck::loadRemovalList(const QStringList &folders) {
    removalList_.clear();
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(QStringLiteral("remove.cfg"));
        // Bounded like the other settings files: 21 lines are a few kB.
        const SettingsFile file = ReadSettingsFile(path, 64 * 1024);
        if (!file.exists)
            continue;
        if (!file.problem.isEmpty())
            throw JobError("cannot read " + path.toStdString());
        const QList<QByteArray> lines = file.bytes.split('\n');
        for (qsizetype i = 0; removalList_.size() < MaxEntries && i < lines.size(); ++i) {
            QByteArray line = lines.at(i);
            if (line.endsWith('\r'))
                line.chop(1);
            // The last piece is a line only when something follows the last newline.
            if (i + 1 < lines.size() || !line.isEmpty())
                removalList_.append(line);
        }
        return;
    }
}
