#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstring>

// Byte-string helpers shared by the page routines. Pages and addresses are
// handled as the bytes received; letter case is folded for ASCII only.

// Writes bytes into a buffer sized up front: the per-byte loops of the page
// routines run over megabytes, where QByteArray::append per byte costs most.
class ByteWriter {
public:
    explicit ByteWriter(qsizetype capacity)
        : buf_(capacity, Qt::Uninitialized), end_(buf_.data()) {}
    void put(char c) { *end_++ = c; }
    void put(QByteArrayView bytes) {
        if (bytes.isEmpty())
            return; // an empty view may have no data pointer at all
        std::memcpy(end_, bytes.data(), size_t(bytes.size()));
        end_ += bytes.size();
    }
    qsizetype size() const { return end_ - buf_.constData(); }
    QByteArray take() {
        buf_.truncate(size());
        return std::move(buf_);
    }

private:
    QByteArray buf_;
    char *end_;
};

// The common percent-decoding: "%" and two hexadecimal digits (either case)
// become that byte; any other "%" is copied; "+" is not changed.
QByteArray PercentDecode(QByteArrayView text);

// Value of a hexadecimal digit, or -1.
int HexValue(char c);

// First position at or after from where needle occurs (exact bytes), or -1.
qsizetype FindBytes(QByteArrayView haystack, QByteArrayView needle, qsizetype from = 0);

// First position at or after from where needle occurs, ASCII letters in any
// case; needle must be given in lower case. -1 when it does not occur.
qsizetype IndexOfAsciiCi(QByteArrayView haystack, QByteArrayView needle, qsizetype from = 0);
