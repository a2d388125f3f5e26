#include "core/queuesettings.h"

#include "core/settingsfile.h"

#include <QList>

QueueSettings ReadQueueSettings(const QString &path, QString *warning) {
    QueueSettings settings;
    // A settings file is a few lines; anything longer is not one.
    const SettingsFile file = ReadSettingsFile(path, 64 * 1024);
    if (!file.problem.isEmpty()) {
        *warning = QStringLiteral("cannot read ") + path + QStringLiteral(": ") + file.problem;
        return settings;
    }
    for (const QByteArray &raw : file.bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        bool ok = false;
        const int number = line.mid(equals + 1).trimmed().toInt(&ok);
        if (equals > 0 && line.left(equals).trimmed() == "parallel" && ok && number >= 1 &&
            number <= QueueSettings::kMaxParallel) {
            settings.parallel = number;
            continue;
        }
        *warning = path + QStringLiteral(": ignored \"") + SettingsExcerpt(line) +
                   QStringLiteral("\" (expected parallel=1 to 4)");
    }
    return settings;
}
