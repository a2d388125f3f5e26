#include "pipelines/queueentries.h"

#include <QRegularExpression>

#include <set>

std::optional<QList<int>> SelectEntries(const QString &selection, int count) {
    QList<int> all;
    for (int i = 0; i < count; ++i)
        all.append(i);
    if (selection.trimmed().isEmpty())
        return all;
    static const QRegularExpression part(
        QStringLiteral("^\\s*(\\d{1,9})\\s*(?:-\\s*(\\d{1,9}))?\\s*$"));
    std::set<int> chosen;
    for (const QString &piece : selection.split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = part.match(piece);
        if (!m.hasMatch())
            return std::nullopt;
        const int from = m.captured(1).toInt();
        const int to = m.captured(2).isEmpty() ? from : m.captured(2).toInt();
        if (from < 1 || to < from)
            return std::nullopt;
        for (int n = from; n <= qMin(to, count); ++n)
            chosen.insert(n - 1);
    }
    return QList<int>(chosen.begin(), chosen.end());
}
