#include "title.h"
#include "bytetext.h"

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
QByteArray ReplaceColons(const QByteArray &s) {
    QByteArray out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != ':') {
            out += s[i];
            continue;
        }
        out += '-';
        if (i + 1 < s.size())
            i += Utf8Length(s, i + 1);
    }
    return out;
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
    text.clear();
    for (qsizetype i = 0; i < match.size(); ++i) {
        if (match[i] == '%' && i + 2 < match.size() && HexValue(match[i + 1]) >= 0 &&
            HexValue(match[i + 2]) >= 0) {
            text += char(HexValue(match[i + 1]) * 16 + HexValue(match[i + 2]));
            i += 2;
        } else {
            text += match[i];
        }
        if (text.endsWith("</title>")) {
            text.chop(8);
            break;
        }
    }
    return true;
}

} // namespace

QByteArray ReplaceRepeatedly(const QByteArray &text, QByteArrayView search,
                             QByteArrayView replacement) {
    // Scanning left to right and re-checking the end of the output after every
    // byte and every replacement gives what replacing the first occurrence and
    // searching again from the start gives, for these border-free patterns.
    QByteArray out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        while (out.endsWith(search)) {
            out.chop(search.size());
            out += replacement;
        }
    }
    return out;
}

QByteArray DameTitulo(const QByteArray &Url) {
    QByteArray t;
    if (!TitleText(Url, t))
        return QByteArrayLiteral("No title");
    t = ReplaceRepeatedly(t, "\xC3\x83\xC2\xB1", "\xC3\xB1"); // doubly encoded n-tilde
    t = ReplaceColons(t);
    t = ReplaceRepeatedly(t, "\xC3\x83\xE2\x80\x98", "\xC3\x91"); // doubly encoded N-tilde
    t = ReplaceRepeatedly(t, "&#39;", "`");
    t = ReplaceRepeatedly(t, "&amp;", "&");
    t = ReplaceRepeatedly(t, "&lt;", "<");
    t = ReplaceRepeatedly(t, "&gt;", ">");
    t = ReplaceRepeatedly(t, "&quot;", "`");
    t = TestFileName(RemExcessSpaces(t), true);
    qsizetype lead = 0;
    while (lead < t.size() && t[lead] == ' ')
        ++lead;
    return t.mid(lead);
}

QByteArray RemExcessSpaces(const QByteArray &S) {
    QByteArray out;
    out.reserve(S.size());
    bool inRun = false;
    for (char c : S) {
        if (c == ' ' || c == '\r' || c == '\n') {
            if (!inRun)
                out += ' ';
            inRun = true;
        } else {
            out += c;
            inRun = false;
        }
    }
    while (out.size() > 1 && out.endsWith(' '))
        out.chop(1);
    return out;
}

QByteArray TestFileName(const QByteArray &FileName, bool IsLong) {
    const QByteArrayView forbidden =
        IsLong ? QByteArrayView("\"*/:<>?\\|") : QByteArrayView("\"'*+/:;<=>?[\\]|");
    QByteArray out;
    out.reserve(FileName.size());
    for (char c : FileName)
        if (!forbidden.contains(c))
            out += c;
    return out;
}

QString NombreSinExtension(const QString &Fichero) {
    qsizetype sep = -1;
    for (QChar c : {QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char(':')})
        sep = qMax(sep, Fichero.lastIndexOf(c));
    const qsizetype dot = Fichero.lastIndexOf(QLatin1Char('.'));
    return dot > sep ? Fichero.left(dot) : Fichero;
}
