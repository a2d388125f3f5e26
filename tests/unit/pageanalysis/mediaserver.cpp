/*
 * Answers HTTP requests from a table of routes, entirely on the event loop. Each accepted socket
 * gathers its request head across reads, then gets one reply, at once or after the route's delay,
 * and is closed. What must survive between reads is kept in properties of the socket itself, so
 * connections do not mix. Routes are looked up when a request arrives and can therefore be added
 * after listening has begun.
 */
#include "mediaserver.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {

// Only the part after the last dot counts, and in lower case: "a.MP4" gets the fallback type.
QByteArray TypeOf(const QString &file) {
    static const QHash<QString, QByteArray> types = {{"mp4", "video/mp4"},
                                                     {"m4a", "audio/mp4"},
                                                     {"webm", "video/webm"},
                                                     {"ts", "video/mp2t"},
                                                     {"m3u8", "application/vnd.apple.mpegurl"},
                                                     {"html", "text/html; charset=utf-8"},
                                                     {"mp3", "audio/mpeg"}};
    return types.value(QFileInfo(file).suffix(), "application/octet-stream");
}

QByteArray Status(int code) {
    switch (code) {
    case 200:
        return "200 OK";
    case 403:
        return "403 Forbidden";
    default:
        return "404 Not Found";
    }
}

} // namespace

bool MediaServer::listen() {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // Several connections can be pending at one signal, so the queue is emptied.
        while (QTcpSocket *socket = server_.nextPendingConnection())
            serve(socket);
    });
    // No port is named, so the system picks a free one; base() is useful only after this succeeds.
    return server_.listen(QHostAddress::LocalHost);
}

QString MediaServer::base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

void MediaServer::add(const QString &path, const Route &route) {
    routes_.insert(path, route);
}

bool MediaServer::addFile(const QString &path, const QString &file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    add(path, {f.readAll(), TypeOf(file), {}, {}, 0});
    return true;
}

void MediaServer::serve(QTcpSocket *socket) {
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        // Bytes arriving after the head must not cause a second reply.
        if (socket->property("answered").toBool())
            return;
        // A head may come in pieces, even cut inside the blank line, so the search runs over
        // everything received so far.
        QByteArray head = socket->property("head").toByteArray() + socket->readAll();
        if (!head.contains("\r\n\r\n")) {
            socket->setProperty("head", head);
            return;
        }
        socket->setProperty("answered", true);
        answer(socket, head);
    });
}

void MediaServer::answer(QTcpSocket *socket, const QByteArray &head) {
    const QList<QByteArray> lines = head.left(head.indexOf("\r\n\r\n")).split('\n');
    // value() yields an empty part where a malformed request line has none, instead of reading out
    // of range.
    const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
    const QByteArray method = request.value(0);
    const QString path = QUrl(QString::fromLatin1(request.value(1))).path();
    // Recorded before the lookup, so requests that end in 403 or 404 are listed too.
    requests << method + ' ' + path.toLatin1();

    const auto route = routes_.constFind(path);
    int code = route == routes_.cend() ? 404 : 200;
    if (code == 200 && !route->needHeader.isEmpty()) {
        // Refused until a matching line turns up; the header's name is compared in lower case, its
        // value exactly.
        code = 403;
        for (const QByteArray &line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == route->needHeader &&
                line.mid(colon + 1).trimmed() == route->needValue)
                code = 200;
        }
    }
    const QByteArray body = code == 200 ? route->body : Status(code);
    QByteArray reply = "HTTP/1.1 " + Status(code) +
                       "\r\nContent-Length: " + QByteArray::number(body.size()) +
                       "\r\nContent-Type: " + (code == 200 ? route->contentType : "text/plain") +
                       "\r\nConnection: close\r\n\r\n";
    // HEAD still gets the Content-Length of the body it does not receive.
    if (method != "HEAD")
        reply += body;
    // The client may hang up during the delay, which deletes the socket; the guarded pointer is
    // then null.
    const QPointer<QTcpSocket> alive(socket);
    // On a 404 route is the end iterator, so its delay is read only for code 200.
    QTimer::singleShot(code == 200 ? route->delayMs : 0, this, [alive, reply] {
        if (!alive)
            return;
        alive->write(reply);
        alive->disconnectFromHost();
    });
}
