#include "pageanalysis/title.h"
#include "pageanalysis/bytetext.h"

namespace {

// Length of the UTF-8 sequence starting at i when it is well formed, else 1,
// so that removing "the character" never leaves half a letter behind.
qsizetype Utf8Length(QByteArrayView s, qsizetype i) {
    const auto lead = uchar(s[i]);
    const qsizetype len = lead >= 0xF0 && lead <= 0xF4   ? 4
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xC2 && lead <= 0xDF ? 2
                                                         : 1;
    if (i + len > s.size())
        return 1;
    for (qsizetype k = 1; k < len; ++k)
        if ((uchar(s[i + k]) & 0xC0) != 0x80)
            return 1;
    return len;
}

// Rule 2: every ":" and the one character after it become "-".
QByteArray ReplaceColons(QByteArray s) {
    if (!std::memchr(s.constData(), ':', size_t(s.size())))
        return s;
    char *d = s.data();
    qsizetype w = 0;
    for (qsizetype r = 0; r < s.size(); ++r) {
        if (d[r] != ':') {
            d[w++] = d[r];
            continue;
        }
        d[w++] = '-';
        if (r + 1 < s.size())
            r += Utf8Length(s, r + 1);
    }
    s.truncate(w);
    return s;
}

// The <title> match, percent-decoded up to its first "</title>" (which the
// cleaning cuts at anyway), without the "<title>" itself; false without a
// match. The match runs from the first "<title>" to the last ">" of the page:
// the linear form of "<title>.*([^<]*).*>" (case-insensitive, dot matches
// newline, greedy), whose backtracking grows with the square of the page.
bool TitleText(const QByteArray &page, QByteArray &text) {
    const qsizetype start = IndexOfAsciiCi(page, "<title>");
    if (start < 0)
        return false;
    const qsizetype end = page.lastIndexOf('>');
    if (end < start + 7)
        return false;
    const QByteArrayView match = QByteArrayView(page).sliced(start + 7, end + 1 - (start + 7));
    // Without a "%" before it, the first "</title>" of the page text is the
    // first one of the decoded text too: no need to decode the rest.
    const qsizetype close = FindBytes(match, "</title>");
    if (close >= 0 && match.first(close).indexOf('%') < 0) {
        text = match.first(close).toByteArray();
        return true;
    }
    text = PercentDecode(match);
    if (const qsizetype cut = FindBytes(text, "</title>"); cut >= 0)
        text.truncate(cut);
    return true;
}

} // namespace

QByteArray ReplaceRepeatedly(QByteArray text, QByteArrayView search, QByteArrayView replacement) {
    // Scanning left to right and re-checking the end of the output after every
    // byte and every replacement gives what replacing the first occurrence and
    // searching again from the start gives, for these border-free patterns.
    // The output is written over the input, which it never overtakes.
    Q_ASSERT(replacement.size() <= search.size());
    const qsizetype first = search.isEmpty() ? -1 : FindBytes(text, search);
    if (first < 0)
        return text;
    char *const d = text.data();
    const qsizetype m = search.size();
    const char last = search.back(); // an occurrence can only end with it
    qsizetype w = first;
    for (qsizetype r = first; r < text.size(); ++r) {
        const char c = d[r];
        d[w++] = c;
        if (c != last)
            continue;
        while (w >= m && std::memcmp(d + w - m, search.data(), size_t(m)) == 0) {
            w -= m;
            std::memcpy(d + w, replacement.data(), size_t(replacement.size()));
            w += replacement.size();
        }
    }
    text.truncate(w);
    return text;
}

QByteArray PageTitle(const QByteArray &page) {
    QByteArray t;
    if (!TitleText(page, t))
        return QByteArrayLiteral("No title");
    t = ReplaceRepeatedly(std::move(t), "\xC3\x83\xC2\xB1", "\xC3\xB1"); // doubly encoded n-tilde
    t = ReplaceColons(std::move(t));
    t = ReplaceRepeatedly(std::move(t), "\xC3\x83\xE2\x80\x98",
                          "\xC3\x91"); // doubly encoded N-tilde
    t = ReplaceRepeatedly(std::move(t), "&#39;", "`");
    t = ReplaceRepeatedly(std::move(t), "&amp;", "&");
    t = ReplaceRepeatedly(std::move(t), "&lt;", "<");
    t = ReplaceRepeatedly(std::move(t), "&gt;", ">");
    t = ReplaceRepeatedly(std::move(t), "&quot;", "`");
    t = TestFileName(RemExcessSpaces(RemoveControls(std::move(t))));
    // Leading dots too: a title must not make a hidden file ("." ".." ".bashrc").
    qsizetype lead = 0;
    while (lead < t.size() && (t[lead] == ' ' || t[lead] == '.'))
        ++lead;
    t.remove(0, lead);
    return t;
}

QByteArray RemoveControls(QByteArray S) {
    char *d = S.data();
    qsizetype w = 0;
    for (qsizetype r = 0; r < S.size(); ++r) {
        const auto c = uchar(d[r]);
        if ((c >= 0x20 && c != 0x7F) || c == '\r' || c == '\n')
            d[w++] = char(c);
    }
    S.truncate(w);
    return S;
}

QByteArray RemExcessSpaces(QByteArray S) {
    char *d = S.data();
    qsizetype w = 0;
    bool inRun = false;
    for (qsizetype r = 0; r < S.size(); ++r) {
        const char c = d[r];
        if (c == ' ' || c == '\r' || c == '\n') {
            if (!inRun)
                d[w++] = ' ';
            inRun = true;
        } else {
            d[w++] = c;
            inRun = false;
        }
    }
    while (w > 1 && d[w - 1] == ' ')
        --w;
    S.truncate(w);
    return S;
}

QByteArray TestFileName(QByteArray FileName) {
    bool forbidden[256] = {};
    for (char c : QByteArrayView("\"*/:<>?\\|"))
        forbidden[uchar(c)] = true;
    char *d = FileName.data();
    qsizetype w = 0;
    for (qsizetype r = 0; r < FileName.size(); ++r)
        if (!forbidden[uchar(d[r])])
            d[w++] = d[r];
    FileName.truncate(w);
    return FileName;
}
