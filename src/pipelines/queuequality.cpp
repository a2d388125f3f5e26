#include "pipelines/queuequality.h"

#include <QRegularExpression>

#include <tuple>

namespace {

// The height and container a wish asks for. Typed text names them as labels
// do: "720p60 - MP4" is 720 and "MP4"; "720p" names no container.
struct Wanted {
    int height = 0; // 0: none
    QString container;
};

Wanted WantedOf(const QualityWish &wish) {
    if (wish.quality)
        return {wish.quality->height, wish.quality->extension()};
    static const QRegularExpression height(QStringLiteral("(\\d{2,4})p"));
    const QRegularExpressionMatch m = height.match(wish.text);
    const qsizetype dash = wish.text.indexOf(QStringLiteral("- "));
    return {m.hasMatch() ? m.captured(1).toInt() : 0,
            dash < 0 ? QString() : wish.text.mid(dash + 2).section(QLatin1Char(' '), 0, 0)};
}

} // namespace

int PickQuality(const QList<Quality> &listed, const QualityWish &wish, QString *note) {
    note->clear();
    if (listed.isEmpty())
        return -1;
    if (wish.isEmpty())
        return 0;
    const QStringList labels = QualityLabels(listed);
    const QString label = wish.shown();
    if (const qsizetype exact = labels.indexOf(label); exact >= 0)
        return int(exact);
    for (qsizetype i = 0; i < labels.size(); ++i)
        if (labels.at(i).compare(label, Qt::CaseInsensitive) == 0)
            return int(i);
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    if (!wish.quality && digits.match(wish.text).hasMatch())
        return wish.text.toInt() < listed.size() ? wish.text.toInt() : -1;

    const Wanted wanted = WantedOf(wish);
    if (wanted.height <= 0)
        return -1;
    // Ranked by: not above the wanted height, then nearest to it, then the
    // same container; the list's own order (what plays everywhere first) breaks ties.
    auto rank = [&](const Quality &q) {
        const bool above = q.height > wanted.height;
        const int distance = above ? q.height - wanted.height : wanted.height - q.height;
        const bool otherContainer =
            q.extension().compare(wanted.container, Qt::CaseInsensitive) != 0;
        return std::tuple(above, distance, otherContainer);
    };
    int best = -1;
    for (int i = 0; i < int(listed.size()); ++i) {
        if (listed.at(i).height <= 0)
            continue;
        if (best < 0 || rank(listed.at(i)) < rank(listed.at(best)))
            best = i;
    }
    if (best >= 0)
        *note = QStringLiteral("\"") + label + QStringLiteral("\" is not offered here: \"") +
                labels.at(best) + QStringLiteral("\" is taken instead");
    return best;
}
