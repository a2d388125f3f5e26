/*
 * Turns raw numbers into short progress texts: byte counts, durations and a bar of characters. The
 * functions keep no state.
 */
#include "cli/progressformat.h"

#include <algorithm>

QString FormatBytes(qint64 bytes) {
    static const char *const units[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    double value = double(bytes) / 1024.0;
    int unit = 0;
    // The limit of 3 keeps the index inside the table. 5242880 bytes become 5120 KiB, then "5.0
    // MiB".
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return QString::number(value, 'f', 1) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QString FormatDuration(qint64 seconds) {
    const qint64 h = seconds / 3600;
    // 3725 seconds give 1, 2 and 5: "1:02:05".
    const qint64 m = (seconds / 60) % 60;
    const qint64 s = seconds % 60;
    const QString ss = QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'));
    if (h > 0)
        return QStringLiteral("%1:%2:").arg(h).arg(m, 2, 10, QLatin1Char('0')) + ss;
    return QString::number(m) + QLatin1Char(':') + ss;
}

QString ProgressBar(int position, int maximum, int width) {
    // Widened before multiplying so large counts cannot overflow int. 7 of 20 at width 10 fills 3.
    const int filled =
        maximum > 0 ? int(qint64(std::clamp(position, 0, maximum)) * width / maximum) : 0;
    return QLatin1Char('[') + QString(filled, QLatin1Char('#')) +
           QString(width - filled, QLatin1Char('-')) + QLatin1Char(']');
}
