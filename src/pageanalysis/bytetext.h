#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Byte-string helpers shared by the page routines. Pages and addresses are
// handled as the bytes received; letter case is folded for ASCII only.

// The common percent-decoding: "%" and two hexadecimal digits (either case)
// become that byte; any other "%" is copied; "+" is not changed.
QByteArray PercentDecode(QByteArrayView text);

// Value of a hexadecimal digit, or -1.
int HexValue(char c);

// First position at or after from where needle occurs, ASCII letters in any
// case; needle must be given in lower case. -1 when it does not occur.
qsizetype IndexOfAsciiCi(QByteArrayView haystack, QByteArrayView needle, qsizetype from = 0);
