/*
 * Edits stream addresses as raw bytes, each function returning a new array and leaving its
 * argument alone. The two functions that drop repeats share one splitter, Filter, and differ only
 * in what their lambda remembers: the name part or the whole parameter. The others search for
 * plain byte patterns and do not split the address into parameters first. Nothing is kept between
 * calls.
 */
#include "pageanalysis/urltext.h"
#include "pageanalysis/bytetext.h"

#include <QSet>

namespace {

// Splits address + "&" into its head (up to and including the first "?") and its
// parameters, each with its trailing "&", and hands each parameter to keep();
// a kept parameter is written, the last one without its trailing "&".
template <typename Keep> QByteArray Filter(const QByteArray &address, Keep keep) {
    // The added "&" ends the last parameter like the others, so a final "a=1" compares equal to an
    // earlier "a=1&". The callers' sets hold views into s, so it must not change while keep()
    // runs.
    const QByteArray s = address + '&';
    const qsizetype q = s.indexOf('?');
    const QByteArrayView head = q < 0 ? QByteArrayView() : QByteArrayView(s).first(q + 1);
    QByteArray out(head.data(), head.size());
    out.reserve(s.size());
    // The result is ignored: the head is already in the output, and this call only lets keep()
    // remember it. Without a "?" the head is empty and the whole address is read as parameters.
    keep(head, true);
    qsizetype pos = head.size();
    while (pos < s.size()) {
        const qsizetype amp = s.indexOf('&', pos); // found: s ends with "&"
        const QByteArrayView param = QByteArrayView(s).sliced(pos, amp - pos + 1);
        if (keep(param, false))
            out += amp == s.size() - 1 ? param.chopped(1) : param;
        pos = amp + 1;
    }
    return out;
}

QByteArrayView NamePart(QByteArrayView p) {
    const qsizetype e = p.indexOf('=');
    return e < 0 ? QByteArrayView() : p.first(e + 1);
}

} // namespace

QByteArray DropRepeatedNames(const QByteArray &address) {
    QSet<QByteArrayView> names; // views into Filter's copy of address
    return Filter(address, [&](QByteArrayView p, bool isHead) {
        // Parameters without "=" all share the empty name, which a head without "=" has already
        // taken: 'h?flag&a=1' gives 'h?a=1'.
        const QByteArrayView name = NamePart(p);
        if (!isHead && names.contains(name))
            return false;
        names.insert(name);
        return true;
    });
}

QByteArray DropRepeatedParameters(const QByteArray &address) {
    QSet<QByteArrayView> seen; // views into Filter's copy of address
    return Filter(address, [&](QByteArrayView p, bool isHead) {
        if (!isHead && seen.contains(p))
            return false;
        seen.insert(p);
        return true;
    });
}

QByteArray RemoveListedParameters(const QByteArray &address, const QByteArrayList &removalList) {
    QByteArray s = address;
    for (const QByteArray &entry : removalList) {
        // An empty entry would match at position 0 and take everything up to the first "&".
        if (entry.isEmpty())
            continue;
        const qsizetype j = s.indexOf(entry);
        if (j < 0)
            continue;
        // With the entry "b=", 'h?a=1&b=2&c=3' has j = 6 and amp = 9, so four bytes go and
        // 'h?a=1&c=3' is left for the next entry.
        const qsizetype amp = s.indexOf('&', j);
        if (amp >= 0)
            s.remove(j, amp - j + 1);
    }
    return s;
}

QByteArray SignatureCutAddress(const QByteArray &address) {
    const qsizetype p = address.indexOf("&signature");
    if (p < 0)
        return {};
    QByteArrayView tail = QByteArrayView(address).sliced(p + 1);
    if (const qsizetype amp = tail.indexOf('&'); amp >= 0)
        tail = tail.first(amp);
    // The value ends at "&" or at a comma, whichever comes first: '&signature=AB,C&y=2' is cut to
    // '&signature=AB'.
    if (const qsizetype comma = tail.indexOf(','); comma >= 0)
        tail = tail.first(comma);
    QByteArray candidate = address.first(p + 1);
    candidate.append(tail);
    if (!candidate.contains("&title=DMS&signature="))
        return {};
    return candidate;
}

QByteArray DecodeStreamUrl(const QByteArray &address) {
    const qsizetype n = address.size();
    // Every input byte yields at most one output byte, so n is room enough.
    ByteWriter out(n);
    for (qsizetype i = 0; i < n; ++i) {
        if (address[i] != '%') {
            out.put(address[i]);
            continue;
        }
        const qsizetype digits = qMin<qsizetype>(2, n - i - 1);
        int value = digits > 0 ? 0 : -1;
        for (qsizetype k = 1; k <= digits && value >= 0; ++k) {
            const int h = HexValue(address[i + k]);
            value = h < 0 ? -1 : value * 16 + h;
        }
        if (value >= 1 && value <= 255)
            out.put(char(value));
        // Skips the digits whether or not they gave a byte, so decoding is a single pass: "%2541"
        // becomes "%41" and is not decoded again.
        i += digits;
    }
    return out.take();
}

bool IsFinalChar(char c) {
    switch (c) {
    case '"':
    case '&':
    case '\'':
    case '*':
    case '+':
    case ',':
    case '/':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '?':
    case '[':
    case '\\':
    case ']':
    case '|':
        return true;
    default:
        return false;
    }
}
