#pragma once

#include <QString>

#include <optional>

// transfer.cfg, beside cfg.txt (whose five lines stay as they are): lines of
// "name=value": "connections" (1 to 16), "connections-per-host" (1 to 32:
// the connections every download at once shares to one host) and
// "limit-rate" (the whole program's speed limit, as ParseByteRate reads it;
// 0 for none). A missing file or name keeps the default. *warning says what
// could not be read, else stays empty.
struct TransferSettings {
    static constexpr int kMaxConnections = 16;
    static constexpr int kDefaultConnections = 4;
    static constexpr int kMaxConnectionsPerHost = 32;
    static constexpr int kDefaultConnectionsPerHost = 8;
    int connections = kDefaultConnections;
    qint64 limitRate = 0; // bytes per second over every transfer; 0: none
    int connectionsPerHost = kDefaultConnectionsPerHost;
};
TransferSettings ReadTransferSettings(const QString &path, QString *warning);
// Writes the settings, every other line kept; false when it cannot.
bool WriteTransferSettings(const QString &path, const TransferSettings &settings);

// The file's name in the settings folder.
inline QString TransferSettingsName() {
    return QStringLiteral("transfer.cfg");
}

// A rate in bytes per second as a person writes it: digits with an optional
// fraction and a binary suffix, K (1024), M or G ("500K", "2M", "1.5M",
// "65536"); 0 means no limit. None for anything else, and for a limit below
// kLeastByteRate or above kMostByteRate.
inline constexpr qint64 kLeastByteRate = 1024;
inline constexpr qint64 kMostByteRate = qint64(1) << 40;
std::optional<qint64> ParseByteRate(const QString &text);
// The rate as ParseByteRate reads it back: "500K", "2M", "1536K", "0".
QString ByteRateText(qint64 bytesPerSecond);
