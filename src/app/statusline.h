#pragma once

#include <QLabel>

// The status line: a label of its own class, so that screen readers get it
// as a status bar named by its whole text (accessibility.cpp).
class StatusLine : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};
