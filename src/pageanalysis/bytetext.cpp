/*
 * Decodes percent-escapes and searches raw bytes for fixed text. PercentDecode jumps from one "%"
 * to the next with memchr and copies the stretches between through a ByteWriter. IndexOfAsciiCi
 * does much the same with one byte of the needle, then compares the whole needle at the place
 * found. The functions keep no state between calls.
 */
#include "pageanalysis/bytetext.h"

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
    const qsizetype n = text.size();
    // Decoding never lengthens the text (three bytes become one, or a byte stays a byte), so n
    // bytes suffice for put, which checks no bound.
    ByteWriter out(n);
    qsizetype i = 0;
    while (i < n) {
        const void *hit = std::memchr(text.data() + i, '%', size_t(n - i));
        const qsizetype pct = hit ? static_cast<const char *>(hit) - text.data() : n;
        out.put(text.sliced(i, pct - i));
        if (pct == n)
            break;
        // Both digits must lie inside the text: in "%4" pct + 2 is 2, not below 2, so the "%" is
        // copied as it is.
        const int hi = pct + 2 < n ? HexValue(text[pct + 1]) : -1;
        const int lo = pct + 2 < n ? HexValue(text[pct + 2]) : -1;
        if (hi >= 0 && lo >= 0) {
            out.put(char(hi * 16 + lo));
            i = pct + 3;
        } else {
            // One byte is consumed, so what follows is looked at afresh: "%%41" becomes "%A".
            out.put('%');
            i = pct + 1;
        }
    }
    return out.take();
}

qsizetype FindBytes(QByteArrayView haystack, QByteArrayView needle, qsizetype from) {
    if (from < 0 || from > haystack.size())
        return -1;
    if (needle.isEmpty())
        return from;
    if (haystack.size() - from < needle.size())
        return -1; // also keeps empty views (null data) away from memmem
    const void *hit = memmem(haystack.data() + from, size_t(haystack.size() - from), needle.data(),
                             size_t(needle.size()));
    return hit ? static_cast<const char *>(hit) - haystack.data() : -1;
}

namespace {

char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// The caller ensures needle.size() bytes at at. Only that side is folded, so a capital in needle
// can never match.
bool EqualCi(const char *at, QByteArrayView needle) {
    for (qsizetype k = 0; k < needle.size(); ++k)
        if (FoldAscii(at[k]) != needle[k])
            return false;
    return true;
}

} // namespace

qsizetype IndexOfAsciiCi(QByteArrayView haystack, QByteArrayView needle, qsizetype from) {
    const qsizetype n = haystack.size();
    const qsizetype m = needle.size();
    from = qMax<qsizetype>(0, from);
    if (m == 0)
        return from <= n ? from : -1;
    // A byte of the needle that is no letter has one form only: memchr finds
    // the places where the needle could be.
    // The last such byte: the first ones ("<", ".") tend to be common.
    qsizetype anchor = m - 1;
    while (anchor >= 0 && needle[anchor] >= 'a' && needle[anchor] <= 'z')
        --anchor;
    if (anchor < 0) {
        for (qsizetype i = from; i + m <= n; ++i)
            if (EqualCi(haystack.data() + i, needle))
                return i;
        return -1;
    }
    const char *data = haystack.data();
    qsizetype i = from + anchor;
    while (i + (m - anchor) <= n) {
        const void *hit = std::memchr(data + i, needle[anchor], size_t(n - i));
        if (!hit)
            return -1;
        const qsizetype at = static_cast<const char *>(hit) - data - anchor;
        // Later hits lie further right, so once the needle overruns the end no later one can fit.
        if (at + m > n)
            return -1;
        if (EqualCi(data + at, needle))
            return at;
        i = at + anchor + 1;
    }
    return -1;
}
