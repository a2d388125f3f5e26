#include "bytetext.h"

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QByteArray PercentDecode(QByteArrayView text) {
    QByteArray out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == '%' && i + 2 < n) {
            const int hi = HexValue(text[i + 1]);
            const int lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

namespace {

char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

} // namespace

qsizetype IndexOfAsciiCi(QByteArrayView haystack, QByteArrayView needle, qsizetype from) {
    const qsizetype n = haystack.size();
    const qsizetype m = needle.size();
    if (m == 0)
        return from <= n ? from : -1;
    const char first = needle[0];
    for (qsizetype i = qMax<qsizetype>(0, from); i + m <= n; ++i) {
        if (FoldAscii(haystack[i]) != first)
            continue;
        qsizetype k = 1;
        while (k < m && FoldAscii(haystack[i + k]) == needle[k])
            ++k;
        if (k == m)
            return i;
    }
    return -1;
}
