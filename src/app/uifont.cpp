/*
 * Picks one font family for the window's text and shrinks a widget's font until its caption fits.
 */
#include "app/uifont.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QWidget>

QFont UiFont(int pixelSize, bool bold) {
    // Looked up on the first call and kept for later ones.
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const char *name : {"Tahoma", "Liberation Sans", "Arial", "DejaVu Sans"})
            if (families.contains(QLatin1String(name)))
                return QString::fromLatin1(name);
        return QString();
    }();
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void FitText(QWidget *widget, const QString &text, int horizontalPadding) {
    QFont font = widget->font();
    // Stops at 8 pixels even if the text is still too wide; a font sized in points reports -1 and
    // skips the loop.
    while (font.pixelSize() > 8 &&
           QFontMetrics(font).horizontalAdvance(text) + horizontalPadding > widget->width())
        font.setPixelSize(font.pixelSize() - 1);
    widget->setFont(font);
}
