/*
 * Keeps the demo site's tables of files and pages and turns a request into a DemoAnswer. Sockets
 * accepted on the loopback address are each handed to a DemoConnection. answer() deals with the
 * method, redirects and a forced status first, then counts the request and applies the limits that
 * depend on the count, and only then lets content() find the resource. content() tries registered
 * files, then registered pages, then the built-in paths, so a registered path hides a built-in
 * one.
 */
#include "demosite.h"
#include "extrapages.h"
#include "otherpages.h"
#include "watchpage.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QUrl>

namespace {

// 64 GiB, the largest size that /bytes accepts; anything above it gets 400.
constexpr qint64 MaxGeneratedBytes = 64LL * 1024 * 1024 * 1024;

// Leaves the content type at DemoAnswer's default; callers append the headers that their status
// needs.
DemoAnswer textAnswer(int status, const QByteArray &text) {
    DemoAnswer a;
    a.status = status;
    a.body = std::make_unique<MemoryBody>(text);
    return a;
}

// The addresses go into the HTML without escaping, so they must hold no quotes, ampersands or
// angle brackets.
QByteArray indexPage(const QString &baseUrl, const QString &watchUrl) {
    const QByteArray url = watchUrl.toUtf8();
    const QByteArray base = baseUrl.toUtf8();
    const QByteArray html5 = base + DemoHtml5Path().toUtf8();
    const QByteArray hls = base + DemoHlsPath().toUtf8();
    const QByteArray several = base + DemoSeveralPath().toUtf8();
    const QByteArray subtitles = base + DemoSubtitlesPath().toUtf8();
    const QByteArray direct = base + DemoSite::mediaPath(QStringLiteral("clip.mp4")).toUtf8();
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Tavrix demo "
           "site</title></head><body>\n<p>Copy the address of the <a href=\"" +
           url + "\">demo watch page</a> (" + url +
           ") and press Check Url in Tavrix.</p>\n<p>Pages without a stream map, which Tavrix "
           "reads through yt-dlp:</p>\n<ul>\n<li><a href=\"" +
           html5 + "\">an HTML5 video with three sources</a> (" + html5 + ")</li>\n<li><a href=\"" +
           hls + "\">an HLS stream</a> (" + hls + ")</li>\n<li><a href=\"" + several +
           "\">a page of three videos</a> (" + several + ")</li>\n<li><a href=\"" + subtitles +
           "\">a video with subtitles and chapters</a> (" + subtitles + ")</li>\n<li><a href=\"" +
           direct + "\">a media file's own address</a> (" + direct +
           ")</li>\n</ul>\n</body></html>\n";
}

// Validators that change with the resource's version.
void setValidators(DemoAnswer &a, const QByteArray &identity, int version,
                   const QDateTime &modified) {
    a.ranges = true;
    // A file of 4096 bytes at version 2 gets "1000-v2", quotes included, as content() passes the
    // size in hexadecimal.
    a.etag = '"' + identity + "-v" + QByteArray::number(version) + '"';
    // Each version is one second later than the last, because HTTP dates carry whole seconds only.
    // The C locale keeps the day and month names English on any system, and toUTC() makes the
    // literal GMT true.
    a.lastModified = QLocale::c()
                         .toString(modified.toUTC().addSecs(version),
                                   QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
                         .toLatin1();
}

} // namespace

DemoSite::DemoSite(QObject *parent) : QObject(parent) {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket *socket = server_.nextPendingConnection())
            new DemoConnection(socket, this);
    });
}

// Port 0 lets the system choose a free port, which port() then reports.
bool DemoSite::listen(quint16 port) {
    return server_.listen(QHostAddress::LocalHost, port);
}

quint16 DemoSite::port() const {
    return server_.serverPort();
}

// Usable only after listen() has succeeded, since port() is 0 until then. The same goes for
// watchUrl() and the redirects built on it.
QString DemoSite::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(port());
}

QString DemoSite::watchUrl() const {
    return baseUrl() + DemoWatchPath();
}

void DemoSite::setDelayMs(int ms) {
    delayMs_ = qMax(0, ms);
}

// Only the path is kept: content() opens the file at each request, so it must stay on disk while
// the site runs.
void DemoSite::addFile(const QString &path, const QString &fileOnDisk) {
    files_.insert(path, fileOnDisk);
}

void DemoSite::addPage(const QString &path, const QByteArray &body, const QByteArray &contentType) {
    pages_.insert(path, Page{body, contentType});
}

// Without credentials every request passes. Otherwise credentials_ must hold the user:password
// text, and the header has to match byte for byte: user:pass needs "Basic dXNlcjpwYXNz".
bool DemoSite::authorized(const QByteArray &authorization) const {
    return credentials_.isEmpty() || authorization == "Basic " + credentials_.toBase64();
}

DemoAnswer DemoSite::challenge() const {
    DemoAnswer a = textAnswer(401, "Unauthorized\n");
    a.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"demo\"")));
    return a;
}

DemoAnswer DemoSite::answer(const QByteArray &method, const QByteArray &target,
                            const Faults &faults) {
    // Only the path is percent-decoded here; QUrlQuery gets its part still encoded, so an encoded
    // & or = inside a value does not split it.
    const qsizetype q = target.indexOf('?');
    const QString path = QUrl::fromPercentEncoding(q < 0 ? target : target.left(q));
    QUrlQuery query(q < 0 ? QString() : QString::fromUtf8(target.mid(q + 1)));

    if (method != "GET" && method != "HEAD") {
        DemoAnswer a = textAnswer(405, "Only GET and HEAD\n");
        a.headers.append(qMakePair(QByteArray("Allow"), QByteArray("GET, HEAD")));
        return a;
    }
    if (faults.redirects > 0) {
        // The old item goes first because addQueryItem() would add a second one beside it. With
        // redirects=2 the client is sent to redirects=1, then to an address without the option:
        // two 302 answers, then the real one.
        query.removeAllQueryItems(QStringLiteral("redirects"));
        if (faults.redirects > 1)
            query.addQueryItem(QStringLiteral("redirects"), QString::number(faults.redirects - 1));
        // The slash is exempt from encoding so that the path keeps its parts.
        QString next = baseUrl() + QString::fromUtf8(QUrl::toPercentEncoding(path, "/"));
        if (!query.isEmpty())
            next += QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
        DemoAnswer a = textAnswer(302, "Moved to " + next.toUtf8() + '\n');
        a.headers.append(qMakePair(QByteArray("Location"), next.toUtf8()));
        return a;
    }
    if (faults.redirectPort > 0) {
        // Dropped so that the server on the other port answers instead of redirecting once more. A
        // redirects chain runs out first, carrying this option along.
        query.removeAllQueryItems(QStringLiteral("redirectport"));
        QString next = QStringLiteral("http://127.0.0.1:") + QString::number(faults.redirectPort) +
                       QString::fromUtf8(QUrl::toPercentEncoding(path, "/"));
        if (!query.isEmpty())
            next += QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
        DemoAnswer a = textAnswer(302, "Moved to " + next.toUtf8() + '\n');
        a.headers.append(qMakePair(QByteArray("Location"), next.toUtf8()));
        return a;
    }
    if (faults.status != 0) {
        if (faults.status < 100 || faults.status > 599)
            return textAnswer(400, "Bad status option\n");
        return textAnswer(faults.status, "Status " + QByteArray::number(faults.status) + '\n');
    }
    // Requests refused for their method, redirected or given a forced status have returned by now
    // and are not counted; the 503 answers below are.
    ++requests_;
    // The key is the whole target with its query, so the same path with other options starts again
    // from one.
    const int number = ++requestCounts_[target];
    if (faults.maxConnections > 0 && active_.value(target) >= faults.maxConnections)
        return textAnswer(503, "Too many connections\n");
    // With busy=2 requests 1 and 2 get 503 and the third goes on. Combined with onlyfirst, a busy
    // of 1 or more leaves no request that succeeds.
    if (number <= faults.busy || (faults.onlyFirst && number > 1)) {
        DemoAnswer a = textAnswer(503, "Busy\n");
        // Minus one means that the option was absent; a Retry-After of 0 is sent.
        if (faults.retryAfter >= 0)
            a.headers.append(
                qMakePair(QByteArray("Retry-After"), QByteArray::number(faults.retryAfter)));
        return a;
    }
    // Decided before content() is asked, so even an unknown path gets this 200.
    if (faults.empty) {
        DemoAnswer a = textAnswer(200, {});
        a.contentType = "application/octet-stream";
        return a;
    }
    // With changes=2 requests 1, 2, 3 and 4 see versions 1, 2, 3 and 3: the resource changes after
    // each of the first two and then stays. Without the option the version is 0.
    DemoAnswer a = content(path, query, faults.changes > 0 ? qMin(number, faults.changes + 1) : 0);
    if (faults.noValidators || faults.weak) {
        // When both options are set, weak wins and the ETag stays with its W/ prefix. An answer
        // that had no ETag gets none here.
        a.etag = faults.weak && !a.etag.isEmpty() ? "W/" + a.etag : QByteArray();
        a.lastModified.clear();
    }
    return a;
}

// The request for /stats is itself in the count, as answer() counts before it calls content().
QByteArray DemoSite::stats() const {
    const QJsonObject o{{QStringLiteral("requests"), requests_},
                        {QStringLiteral("bodyBytes"), double(bodyBytesSent_)},
                        {QStringLiteral("mostConnections"), mostOpen_}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

// The version affects files and /bytes only; the other answers carry no validators from here.
DemoAnswer DemoSite::content(const QString &path, const QUrlQuery &query, int version) const {
    DemoAnswer a;
    if (const auto file = files_.constFind(path); file != files_.constEnd()) {
        auto body = std::make_unique<FileBody>(*file);
        // A registered file that can no longer be opened reads as missing.
        if (!body->isOpen())
            return textAnswer(404, "Not found\n");
        a.contentType = MediaType(path);
        const QFileInfo info(*file);
        setValidators(a, QByteArray::number(body->size(), 16), version, info.lastModified());
        // Moved last, since the ETag above still needs the body's size.
        a.body = std::move(body);
    } else if (const auto page = pages_.constFind(path); page != pages_.constEnd()) {
        a.contentType = page->contentType;
        a.body = std::make_unique<MemoryBody>(page->body);
    } else if (path == QLatin1String("/bytes") || path.startsWith(QLatin1String("/bytes/"))) {
        // Under a name like /bytes/big.mp4 the bytes pass for a media file of
        // that type, which is how yt-dlp recognises a direct media address.
        const qint64 size = query.queryItemValue(QStringLiteral("size")).toLongLong();
        // A missing or unreadable size became 0 and yields an empty body, not an error.
        if (size < 0 || size > MaxGeneratedBytes)
            return textAnswer(400, "Bad size\n");
        a.contentType = MediaType(path);
        // The fixed date keeps Last-Modified the same from one run to the next.
        setValidators(a, "b" + QByteArray::number(size, 16), version,
                      QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
        a.body = std::make_unique<PatternBody>(size, version);
    } else if (path == QLatin1String("/watch")) {
        // watchUrl() builds its address from DemoWatchPath(), which must stay equal to the path
        // tested here.
        a.contentType = "text/html; charset=utf-8";
        a.body = std::make_unique<MemoryBody>(DemoWatchPage(baseUrl()));
    } else if (path == DemoHtml5Path() || path == DemoHlsPath() || path == DemoSeveralPath()) {
        a.contentType = "text/html; charset=utf-8";
        a.body = std::make_unique<MemoryBody>(path == DemoHtml5Path() ? DemoHtml5Page()
                                              : path == DemoHlsPath() ? DemoHlsPage()
                                                                      : DemoSeveralPage());
    } else if (path == QLatin1String("/stats")) {
        a.contentType = "application/json";
        a.body = std::make_unique<MemoryBody>(stats());
    } else if (path == QLatin1String("/")) {
        a.contentType = "text/html; charset=utf-8";
        a.body = std::make_unique<MemoryBody>(indexPage(baseUrl(), watchUrl()));
    } else {
        return textAnswer(404, "Not found\n");
    }
    return a;
}
