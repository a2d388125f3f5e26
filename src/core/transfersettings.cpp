#include "core/transfersettings.h"

#include "core/settingsfile.h"

TransferSettings ReadTransferSettings(const QString &path, QString *warning) {
    TransferSettings settings;
    ReadKeyValueFile(
        path,
        [&](const QByteArray &name, const QByteArray &value) {
            bool ok = false;
            const int number = value.toInt(&ok);
            if (name != "connections" || !ok || number < 1 ||
                number > TransferSettings::kMaxConnections)
                return false;
            settings.connections = number;
            return true;
        },
        QStringLiteral("connections=1 to 16"), warning);
    return settings;
}

bool WriteTransferSettings(const QString &path, const TransferSettings &settings) {
    return WriteSettingsFile(path, [&](const QByteArray &old) {
        return MergeSettingLines(
            old, {{"connections", "connections=" + QByteArray::number(settings.connections)}},
            KeyValueName);
    });
}
