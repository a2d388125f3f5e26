#include "core/errors.h"
#include "pageanalysis/uyoutube.h"

#include <QDir>
#include <QFile>

namespace {

constexpr int MaxEntries = 21;

} // namespace

void UYoutube::DameQuitos(const QStringList &folders) {
    QuitaT_.clear();
    for (const QString &folder : folders) {
        QFile file(QDir(folder).filePath(QStringLiteral("remove.cfg")));
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            throw JobError("cannot read " + file.fileName().toStdString());
        while (QuitaT_.size() < MaxEntries && !file.atEnd()) {
            QByteArray line = file.readLine();
            if (line.endsWith('\n'))
                line.chop(1);
            QuitaT_.append(line);
        }
        if (file.error() != QFileDevice::NoError)
            throw JobError("cannot read " + file.fileName().toStdString());
        return;
    }
}
