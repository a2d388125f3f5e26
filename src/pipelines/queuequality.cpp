#include "pipelines/queuequality.h"

#include <QRegularExpression>

#include <tuple>

namespace {

// The height a label names ("720p60 - MP4" is 720); -1 when it names none.
int heightOf(const QString &label) {
    static const QRegularExpression height(QStringLiteral("(\\d{2,4})p"));
    const QRegularExpressionMatch m = height.match(label);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The container word after the first "- " ("MP4"); empty when there is none.
QString containerOf(const QString &label) {
    const qsizetype dash = label.indexOf(QStringLiteral("- "));
    return dash < 0 ? QString() : label.mid(dash + 2).section(QLatin1Char(' '), 0, 0);
}

} // namespace

int FindQuality(const QStringList &labels, const QString &wanted, QString *note) {
    note->clear();
    if (labels.isEmpty())
        return -1;
    if (wanted.isEmpty())
        return 0;
    if (const qsizetype exact = labels.indexOf(wanted); exact >= 0)
        return int(exact);
    for (qsizetype i = 0; i < labels.size(); ++i)
        if (labels.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);

    const int wantedHeight = heightOf(wanted);
    if (wantedHeight < 0)
        return -1;
    const QString container = containerOf(wanted);
    // Ranked by: not above the wanted height, then nearest to it, then the
    // same container; the list's own order (what plays everywhere first) breaks ties.
    int best = -1;
    auto rank = [&](int i) {
        const int h = heightOf(labels.at(i));
        const bool above = h > wantedHeight;
        const int distance = above ? h - wantedHeight : wantedHeight - h;
        const bool otherContainer =
            containerOf(labels.at(i)).compare(container, Qt::CaseInsensitive) != 0;
        return std::tuple(above, distance, otherContainer);
    };
    for (int i = 0; i < int(labels.size()); ++i) {
        if (heightOf(labels.at(i)) < 0)
            continue;
        if (best < 0 || rank(i) < rank(best))
            best = i;
    }
    if (best >= 0)
        *note = QStringLiteral("\"") + wanted + QStringLiteral("\" is not offered here: \"") +
                labels.at(best) + QStringLiteral("\" is taken instead");
    return best;
}
