#pragma once

#include "core/quality.h"

#include <QByteArray>

// The fifteen known stream formats and their places in the quality list.
constexpr int SlotCount = 15;

struct StreamFormat {
    int number;
    const char *name;      // the label's text before " - "
    const char *container; // lower case
    int height;            // 0 where the name gives none ("Medium")
    int slot;              // 1 to SlotCount
};

// The entry for a format number, or nullptr for a format not in the table.
const StreamFormat *FindFormat(int number);

// An address's format number, read from the six characters after the first
// "itag=": "0" followed by those that are digits 1 to 9, so
// 'itag=22&ratebypass' reads 22 and 'itag=5&id=3' reads 53; 0 without "itag=".
int FormatNumber(const QByteArray &address);

// The quality a listed stream of format offers at address.
Quality StreamMapQuality(const StreamFormat &format, const QByteArray &address);
