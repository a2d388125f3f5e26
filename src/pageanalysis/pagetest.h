#pragma once

#include <QByteArray>
#include <QUrl>

// The parts of an address. Scheme numbers follow the usual Internet scheme
// numbering: 1 ftp, 3 http, 4 https, 5 file, -1 any other; 0 when the address
// could not be split.
struct UrlParts {
    int scheme = 0;
    QByteArray userName;
    QByteArray password;
    QByteArray host;
    quint16 port = 0;
    QByteArray pathAndQuery; // path and query ("?..."), as one piece
};

constexpr int SchemeHttp = 3;
constexpr int SchemeHttps = 4;

// Splits an address. An address without a scheme and "://", or one that does
// not parse, gives empty parts (scheme 0), so nothing is fetched for it.
UrlParts SplitUrl(const QByteArray &text);

// The address to request for the parts: valid only for http and https.
QUrl FetchAddress(const UrlParts &parts);

// The page test: true when the text, at least 100 bytes long, holds
// "www.youtube" (or "http://.youtube"), any one character, "com", and after
// that a "/" or "&" directly followed by "watch?v=" and at least one more
// character. Case is ignored. A false result on a text of 100 bytes or more
// is the "failure" case.
bool PassesPageTest(const QByteArray &text);
