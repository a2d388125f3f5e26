#include "fuzzcheck.h"
#include "pageanalysis/bytetext.h"
#include "pageanalysis/title.h"

#include <QRegularExpression>

namespace {

QByteArray NaiveRule(QByteArray text, const QByteArray &search, const QByteArray &with) {
    for (qsizetype i; (i = text.indexOf(search)) >= 0;)
        text.replace(i, search.size(), with);
    return text;
}

// PageTitle as the steps read, with the literal pattern and the slow rules
// (control characters out, no leading blank or dot);
// only for titles without ":" (whose rule differs in how much it removes).
bool Reference(const QByteArray &page, QByteArray &out) {
    static const QRegularExpression pattern(QStringLiteral("<title>.*([^<]*).*>"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(page));
    if (!m.hasMatch()) {
        out = "No title";
        return true;
    }
    QByteArray t = PercentDecode(m.captured(0).toLatin1());
    t = t.mid(t.indexOf('>') + 1);
    if (const qsizetype end = t.indexOf("</title>"); end >= 0)
        t.truncate(end);
    if (t.contains(':'))
        return false;
    t = NaiveRule(t, "\xC3\x83\xC2\xB1", "\xC3\xB1");
    t = NaiveRule(t, "\xC3\x83\xE2\x80\x98", "\xC3\x91");
    t = NaiveRule(t, "&#39;", "`");
    t = NaiveRule(t, "&amp;", "&");
    t = NaiveRule(t, "&lt;", "<");
    t = NaiveRule(t, "&gt;", ">");
    t = NaiveRule(t, "&quot;", "`");
    t.removeIf([](char c) { return (uchar(c) < 0x20 && c != '\r' && c != '\n') || c == 0x7F; });
    t = TestFileName(RemExcessSpaces(t));
    while (t.startsWith(' ') || t.startsWith('.'))
        t.remove(0, 1);
    out = t;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray page(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray title = PageTitle(page);
    FUZZ_CHECK(!title.startsWith(' '));
    if (title != "No title")
        for (char c : QByteArrayView("\"*/:<>?\\|"))
            FUZZ_CHECK(!title.contains(c));
    QByteArray expected;
    if (size <= ReferenceLimit && Reference(page, expected))
        FUZZ_CHECK(title == expected);
    return 0;
}
