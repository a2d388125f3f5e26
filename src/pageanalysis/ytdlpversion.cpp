#include "pageanalysis/ytdlpversion.h"

#include <QRegularExpression>

YtdlpVersion ParseYtdlpVersion(const QString &text) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})\\.(\\d{1,2})\\.(\\d{1,2})(?:\\.(\\d{1,6}))?(?![\\d.]*\\d)"));
    YtdlpVersion version;
    version.text = text.trimmed().left(100);
    const QRegularExpressionMatch m = pattern.match(version.text);
    if (!m.hasMatch())
        return version;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return version;
    version.date = date;
    version.numbers = {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                       m.captured(4).isEmpty() ? 0 : m.captured(4).toInt()};
    return version;
}

int CompareYtdlpVersions(const YtdlpVersion &a, const YtdlpVersion &b) {
    if (a.valid() != b.valid())
        return a.valid() ? 1 : -1;
    for (qsizetype i = 0; i < a.numbers.size() && i < b.numbers.size(); ++i)
        if (a.numbers.at(i) != b.numbers.at(i))
            return a.numbers.at(i) < b.numbers.at(i) ? -1 : 1;
    return 0;
}

int YtdlpAgeDays(const YtdlpVersion &version, const QDate &today) {
    if (!version.valid())
        return 0;
    return int(qMax<qint64>(0, version.date.daysTo(today)));
}

QString YtdlpStaleHint(const YtdlpVersion &version, const QDate &today) {
    const int age = YtdlpAgeDays(version, today);
    if (!version.valid() || age <= kYtdlpStaleDays)
        return {};
    return QStringLiteral("yt-dlp %1 is %2 days old; sites change often: update it (Settings, "
                          "or `tavrix-cli ytdlp update`)")
        .arg(version.text)
        .arg(age);
}
