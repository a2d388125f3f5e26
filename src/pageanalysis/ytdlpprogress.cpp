/*
 * Turns each part's percentage into one rising figure for the whole download.
 */
#include "pageanalysis/ytdlpprogress.h"

#include <QByteArray>
#include <QRegularExpression>

std::optional<int> YtdlpProgress::feed(QByteArrayView line) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\[download\]\s+(\d{1,3}(?:\.\d+)?)%\s+of\s+(~)?\s*\S+(\s+in\s)?)"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(line));
    if (!m.hasMatch())
        return std::nullopt;
    const double part = qBound(0.0, m.captured(1).toDouble(), 100.0);
    // "100% of 4.1MiB in 00:00:01": the line that closes one part.
    const bool partEnd = !m.captured(3).isEmpty();
    // At 50% of the second of two parts: (100 + 50) / 2 = 75.
    const int whole = int((done_ * 100.0 + (partEnd ? 100.0 : part)) / parts_);
    // Counted only after the sum, which already took this part as 100.
    if (partEnd && done_ < parts_)
        ++done_;
    const int bounded = qMin(whole, 100);
    // Starting from -1 lets 0% through once.
    if (bounded <= shown_)
        return std::nullopt;
    shown_ = bounded;
    return bounded;
}
