#include "app/boxtext.h"

#include <QFontMetrics>
#include <QRegularExpression>

namespace {

constexpr QChar kBreak(0x200B); // zero-width space
constexpr int kLongestRun = 40;

QString breakWord(const QString &word) {
    QString out;
    int run = 0;
    for (const QChar c : word) {
        out += c;
        ++run;
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('&') ||
            c == QLatin1Char('=') || run >= kLongestRun) {
            out += kBreak;
            run = 0;
        }
    }
    return out;
}

} // namespace

QString BreakableText(const QString &text, const QFontMetrics &metrics, int width) {
    QString out;
    // Words and the blanks between them, in order.
    static const QRegularExpression pieces(QStringLiteral("\\s+|\\S+"));
    for (auto it = pieces.globalMatch(text); it.hasNext();) {
        const QString piece = it.next().captured();
        out += !piece.at(0).isSpace() && metrics.horizontalAdvance(piece) > width ? breakWord(piece)
                                                                                  : piece;
    }
    return out;
}
