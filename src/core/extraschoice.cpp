#include "core/extraschoice.h"

#include <QRegularExpression>

std::optional<QStringList> ParseSubtitleLanguages(const QString &text) {
    static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9_-]{1,35}$"));
    QStringList codes;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString item = part.trimmed();
        if (!code.match(item).hasMatch())
            return std::nullopt;
        if (!codes.contains(item))
            codes << item;
    }
    if (codes.contains(QStringLiteral("all")))
        return codes.size() == 1 ? std::optional<QStringList>(codes) : std::nullopt;
    return codes;
}
