/*
 * Translates the engine's English status, step and format texts by looking each up under a fixed
 * context, comparing exactly and passing on unchanged a status or step it does not recognise.
 */
#include "app/enginetext.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// What follows the percentage of a running step, as the engine writes it.
const char *const kProgressTexts[] = {
    QT_TRANSLATE_NOOP("EngineText", "% Downloading file..."),
    QT_TRANSLATE_NOOP("EngineText", "% Extracting Audio..."),
    QT_TRANSLATE_NOOP("EngineText", "% Converting Video Format..."),
    QT_TRANSLATE_NOOP("EngineText", "% Normalizing audio..."),
};

// Whole status lines of the engine.
const char *const kStatusTexts[] = {
    QT_TRANSLATE_NOOP("EngineText", "STATUS: Normalizando"),
    QT_TRANSLATE_NOOP("EngineText", "STATUS : No Video Found..."),
};

QString translated(const char *text) {
    return QCoreApplication::translate("EngineText", text);
}

} // namespace

// Whole lines are tried first, then a number with a known ending. "STATUS: 42% Downloading
// file..." splits into "42" and "% Downloading file...", so one translation of the ending serves
// every percentage. The ending must match a table entry to the letter.
QString ShownEngineStatus(const QString &text) {
    for (const char *status : kStatusTexts)
        if (text == QLatin1String(status))
            return translated(status);
    static const QRegularExpression progress(QStringLiteral("^STATUS: (-?\\d+)(%.*)$"));
    if (const QRegularExpressionMatch m = progress.match(text); m.hasMatch())
        for (const char *suffix : kProgressTexts)
            if (m.captured(2) == QLatin1String(suffix))
                return QStringLiteral("STATUS: ") + m.captured(1) + translated(suffix);
    return text;
}

// The row itself is the key at run time, so a translation needs exactly this text as its source.
QStringList ShownFormatRows(const QStringList &rows) {
    QStringList shown;
    for (const QString &row : rows)
        shown << QCoreApplication::translate("FormatTable", row.toLatin1().constData());
    return shown;
}

// "Step1/2" yields 1 and 2, which a translation may place in another order.
QString ShownEngineStep(const QString &caption) {
    static const QRegularExpression step(QStringLiteral("^Step(\\d+)/(\\d+)$"));
    const QRegularExpressionMatch m = step.match(caption);
    if (!m.hasMatch())
        return caption;
    return QCoreApplication::translate("EngineText", "Step%1/%2").arg(m.captured(1), m.captured(2));
}
