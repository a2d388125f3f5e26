#include "core/queuesettings.h"

#include "core/settingsfile.h"

QueueSettings ReadQueueSettings(const QString &path, QString *warning) {
    QueueSettings settings;
    ReadKeyValueFile(
        path,
        [&](const QByteArray &name, const QByteArray &value) {
            bool ok = false;
            const int number = value.toInt(&ok);
            if (name != "parallel" || !ok || number < 1 || number > QueueSettings::kMaxParallel)
                return false;
            settings.parallel = number;
            return true;
        },
        QStringLiteral("parallel=1 to 4"), warning);
    return settings;
}

bool WriteQueueSettings(const QString &path, const QueueSettings &settings) {
    return WriteSettingsFile(path, [&](const QByteArray &old) {
        return MergeSettingLines(
            old, {{"parallel", "parallel=" + QByteArray::number(settings.parallel)}}, KeyValueName);
    });
}
