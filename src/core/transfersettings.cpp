#include "core/transfersettings.h"

#include "core/settingsfile.h"

#include <QRegularExpression>

#include <cmath>

TransferSettings ReadTransferSettings(const QString &path, QString *warning) {
    TransferSettings settings;
    ReadKeyValueFile(
        path,
        [&](const QByteArray &name, const QByteArray &value) {
            if (name == "limit-rate") {
                const std::optional<qint64> rate = ParseByteRate(QString::fromLatin1(value));
                if (rate)
                    settings.limitRate = *rate;
                return rate.has_value();
            }
            bool ok = false;
            const int number = value.toInt(&ok);
            if (name == "connections-per-host") {
                if (!ok || number < 1 || number > TransferSettings::kMaxConnectionsPerHost)
                    return false;
                settings.connectionsPerHost = number;
                return true;
            }
            if (name != "connections" || !ok || number < 1 ||
                number > TransferSettings::kMaxConnections)
                return false;
            settings.connections = number;
            return true;
        },
        QStringLiteral("connections=1 to 16, connections-per-host=1 to 32, limit-rate=0, 500K "
                       "or 2M"),
        warning);
    return settings;
}

bool WriteTransferSettings(const QString &path, const TransferSettings &settings) {
    return WriteSettingsFile(path, [&](const QByteArray &old) {
        SettingLines lines{
            {"connections", "connections=" + QByteArray::number(settings.connections)}};
        // No limit is no line, so a file without one keeps its look.
        lines.append(
            {"limit-rate", settings.limitRate > 0
                               ? "limit-rate=" + ByteRateText(settings.limitRate).toLatin1()
                               : QByteArray()});
        // Nor is the default budget per host.
        lines.append(
            {"connections-per-host",
             settings.connectionsPerHost != TransferSettings::kDefaultConnectionsPerHost
                 ? "connections-per-host=" + QByteArray::number(settings.connectionsPerHost)
                 : QByteArray()});
        return MergeSettingLines(old, lines, KeyValueName);
    });
}

std::optional<qint64> ParseByteRate(const QString &text) {
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,15})(\\.[0-9]{1,6})?([KMG]?)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QString suffix = match.captured(3).toUpper();
    const int shift = suffix == QLatin1String("K")   ? 10
                      : suffix == QLatin1String("M") ? 20
                      : suffix == QLatin1String("G") ? 30
                                                     : 0;
    const double value = (match.captured(1) + match.captured(2)).toDouble();
    const double bytes = std::round(std::ldexp(value, shift));
    if (bytes == 0)
        return qint64(0);
    if (bytes < double(kLeastByteRate) || bytes > double(kMostByteRate))
        return std::nullopt;
    return qint64(bytes);
}

QString ByteRateText(qint64 bytesPerSecond) {
    for (const auto &[shift, suffix] : {std::pair{30, 'G'}, std::pair{20, 'M'}, {10, 'K'}}) {
        const qint64 unit = qint64(1) << shift;
        if (bytesPerSecond >= unit && bytesPerSecond % unit == 0)
            return QString::number(bytesPerSecond / unit) + QLatin1Char(suffix);
    }
    return QString::number(bytesPerSecond);
}
