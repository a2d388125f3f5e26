/*
 * Splits an address into parts, rebuilds a fetchable address from such parts, and tests whether a
 * fetched text holds a watch link. An address that cannot be split keeps scheme 0, which
 * FetchAddress turns into an empty QUrl, so a failed split needs no check in between. The page
 * test runs in two passes over the raw bytes: DomainEnd finds the earliest domain, then the link
 * is searched only behind it.
 */
#include "pageanalysis/pagetest.h"
#include "pageanalysis/bytetext.h"

namespace {

int SchemeNumber(const QString &scheme) {
    if (scheme == QLatin1String("http"))
        return SchemeHttp;
    if (scheme == QLatin1String("https"))
        return SchemeHttps;
    if (scheme == QLatin1String("ftp"))
        return 1;
    if (scheme == QLatin1String("file"))
        return 5;
    return -1;
}

// End of the earliest site-domain match: the linear form of
// "(http:\/\/|www|http:\/\/www)\.youtube.com" (case-insensitive; the dot
// between the labels matches any character). -1 when there is none.
qsizetype DomainEnd(QByteArrayView page) {
    for (qsizetype p = IndexOfAsciiCi(page, ".youtube"); p >= 0;
         p = IndexOfAsciiCi(page, ".youtube", p + 1)) {
        const bool www = p >= 3 && IndexOfAsciiCi(page.sliced(p - 3, 3), "www") == 0;
        const bool http = p >= 7 && IndexOfAsciiCi(page.sliced(p - 7, 7), "http://") == 0;
        // ".youtube" takes 8 bytes and the free character one, so "com" starts at p + 9 and the
        // match ends at p + 12.
        if ((www || http) && p + 12 <= page.size() &&
            IndexOfAsciiCi(page.sliced(p + 9, 3), "com") == 0)
            return p + 12;
    }
    return -1;
}

} // namespace

UrlParts SplitUrl(const QByteArray &text) {
    UrlParts parts;
    const qsizetype sep = text.indexOf("://");
    if (text.isEmpty() || sep <= 0)
        return parts;
    const QUrl url = QUrl::fromEncoded(text, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.scheme().size() != sep ||
        url.host().isEmpty())
        return parts;
    parts.scheme = SchemeNumber(url.scheme());
    parts.userName = url.userName(QUrl::FullyEncoded).toUtf8();
    parts.password = url.password(QUrl::FullyEncoded).toUtf8();
    parts.host = url.host(QUrl::FullyEncoded).toUtf8();
    const int defaultPort = parts.scheme == SchemeHttps ? 443 : parts.scheme == 1 ? 21 : 80;
    parts.port = quint16(url.port(defaultPort));
    parts.pathAndQuery = url.path(QUrl::FullyEncoded).toUtf8();
    if (parts.pathAndQuery.isEmpty())
        parts.pathAndQuery = "/";
    if (url.hasQuery())
        parts.pathAndQuery += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    return parts;
}

QUrl FetchAddress(const UrlParts &parts) {
    if (parts.scheme != SchemeHttp && parts.scheme != SchemeHttps)
        return {};
    QByteArray text = parts.scheme == SchemeHttps ? "https://" : "http://";
    if (!parts.userName.isEmpty() || !parts.password.isEmpty()) {
        text += parts.userName;
        if (!parts.password.isEmpty())
            text += ':' + parts.password;
        text += '@';
    }
    // QUrl gives an IPv6 host without its brackets; they must return before the port is added.
    text += parts.host.contains(':') ? '[' + parts.host + ']' : parts.host;
    text += ':' + QByteArray::number(parts.port) + parts.pathAndQuery;
    const QUrl url = QUrl::fromEncoded(text, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

bool PassesPageTest(const QByteArray &text) {
    if (text.size() < 100)
        return false;
    const QByteArrayView page(text);
    const qsizetype from = DomainEnd(page);
    if (from < 0)
        return false;
    // A "/" or "&", "watch?v=" and one more character, starting at or after
    // the end of the domain (".*" may be empty).
    for (qsizetype w = IndexOfAsciiCi(page, "watch?v=", from + 1); w >= 0;
         w = IndexOfAsciiCi(page, "watch?v=", w + 1)) {
        // The search began at from + 1, so w - 1 is never before the domain's end. In
        // ".com/watch?v=a" the "/" stands at from itself.
        if ((page[w - 1] == '/' || page[w - 1] == '&') && w + 8 < page.size())
            return true;
    }
    return false;
}
