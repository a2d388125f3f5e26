#include "core/errors.h"
#include "pageanalysis/pagecheck.h"

#include <QDir>
#include <QFile>

namespace {

constexpr int MaxEntries = 21;

} // namespace

void PageCheck::loadRemovalList(const QStringList &folders) {
    removalList_.clear();
    for (const QString &folder : folders) {
        QFile file(QDir(folder).filePath(QStringLiteral("remove.cfg")));
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            throw JobError("cannot read " + file.fileName().toStdString());
        while (removalList_.size() < MaxEntries && !file.atEnd()) {
            QByteArray line = file.readLine();
            if (line.endsWith('\n'))
                line.chop(1);
            removalList_.append(line);
        }
        if (file.error() != QFileDevice::NoError)
            throw JobError("cannot read " + file.fileName().toStdString());
        return;
    }
}
