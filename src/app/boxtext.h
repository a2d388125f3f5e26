#pragma once

#include <QString>

class QFontMetrics;

// text with places to break a line inside every word wider than width (an
// address, a path): a zero-width space after each "/", "?", "&" and "=", and
// every 40 characters of a run that has none. A message box wraps such a word
// instead of growing past the screen or clipping it; the text reads the same.
QString BreakableText(const QString &text, const QFontMetrics &metrics, int width);
