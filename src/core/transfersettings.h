#pragma once

#include <QString>

// transfer.cfg, beside cfg.txt (whose five lines stay as they are): lines of
// "name=value"; today one name, "connections" (1 to 16). A missing file or
// name keeps the default. *warning says what could not be read, else stays empty.
struct TransferSettings {
    static constexpr int kMaxConnections = 16;
    static constexpr int kDefaultConnections = 4;
    int connections = kDefaultConnections;
};
TransferSettings ReadTransferSettings(const QString &path, QString *warning);
// Writes the settings, every other line kept; false when it cannot.
bool WriteTransferSettings(const QString &path, const TransferSettings &settings);

// The file's name in the settings folder.
inline QString TransferSettingsName() {
    return QStringLiteral("transfer.cfg");
}
