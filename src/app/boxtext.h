#pragma once

#include <QString>

class QMessageBox;

// Sets text as a message box's text, shown so that it can be read and
// copied whole: a word wider than maxWidth (an address, a path) wraps
// anywhere instead of growing the box past the screen, without any
// character put into it; the text is selectable by mouse and keyboard.
// The box's own text() is text, unchanged.
void SetBoxText(QMessageBox &box, const QString &text, int maxWidth);

class QWidget;

// The widest a box's text is for window's screen: half of it, at least 480
// (as wide as the window on a small one).
int BoxTextWidth(const QWidget *window);
