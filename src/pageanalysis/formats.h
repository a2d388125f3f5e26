#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The fifteen known stream formats and their places in the quality list.
constexpr int SlotCount = 15;

struct StreamFormat {
    int number;
    const char *label;
    int slot; // 1 to SlotCount
};

// The entry for a format number, or nullptr for a format not in the table.
const StreamFormat *FindFormat(int number);

// The label of an address's format, "Unknown" when the format is not in the
// table; slot gets the slot, or -1. The format number is read from the
// six characters after the first "itag=": "0" followed by those that are
// digits 1 to 9, so 'itag=22&ratebypass' reads 22 and 'itag=5&id=3' reads 53.
QString QualityLabel(const QByteArray &address, int &slot);
