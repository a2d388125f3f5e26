#pragma once

#include <QComboBox>

// A drop-down list that screen readers name by its caption (its accessible
// name) rather than by its current entry, which they read as its value
// (accessibility.cpp).
class CaptionedList : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
};
