/*
 * Runs a proxy on loopback, speaking HTTP, HTTPS or SOCKS5, that relays each accepted connection
 * to one fixed local port whatever host was asked for, and keeps the targets, the number of
 * requests and the number of refusals. A new connection gets a Client record, and serve() gathers
 * its bytes until the handshake of the proxy's kind is complete. Then tunnel() joins it to the
 * upstream port, and later bytes are counted and passed on. The work is driven by socket signals,
 * so a handshake may arrive in pieces: its parser returns and is called again with more.
 */
#include "countingproxy.h"

#include "testcertificate.h"

#include <QFile>
#include <QRegularExpression>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>

void CountingProxy::Listener::incomingConnection(qintptr descriptor) {
    if (!tls)
        return QTcpServer::incomingConnection(descriptor);
    // The server would make a plain QTcpSocket by itself; queued here as a pending connection, the
    // QSslSocket reaches the same code as a plain one, which then reads decrypted bytes.
    auto *socket = new QSslSocket(this);
    socket->setSslConfiguration(*tls);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    addPendingConnection(socket);
    socket->startServerEncryption();
}

// The state of one connection. While upstream is null, pending gathers handshake bytes not yet
// used; once it is set, serve() relays and leaves pending alone.
struct CountingProxy::Client {
    QTcpSocket *socket = nullptr;
    QTcpSocket *upstream = nullptr; // once relaying
    QByteArray pending;
    int stage = 0; // SOCKS5: 0 greeting, 1 credentials, 2 request; HTTP: 0 head
};

CountingProxy::CountingProxy(Kind kind, quint16 upstreamPort, QByteArray user, QByteArray password,
                             const TestCertificate *certificate)
    : kind_(kind), upstream_(upstreamPort), user_(std::move(user)), password_(std::move(password)) {
    if (kind_ == Kind::Https && certificate && certificate->made()) {
        QFile cert(certificate->certificateFile), key(certificate->keyFile);
        if (cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.setLocalCertificate(QSslCertificate(&cert, QSsl::Pem));
            // The key file has to hold an elliptic curve key in PEM form.
            tls.setPrivateKey(QSslKey(&key, QSsl::Ec, QSsl::Pem));
            tls.setPeerVerifyMode(QSslSocket::VerifyNone);
            server_.tls = tls;
        }
    }
    // No port is given, so the system picks a free one.
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket *socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            auto *c = new Client;
            c->socket = socket;
            clients_.insert(socket, c);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // The record leaves the map before it is deleted, so serve() can't find it any
                // more. The upstream socket is a child of this one and goes with it.
                Client *c = clients_.take(socket);
                if (c && c->upstream)
                    c->upstream->disconnectFromHost();
                delete c;
                socket->deleteLater();
            });
        }
    });
}

CountingProxy::~CountingProxy() {
    // Only the records are freed here; the sockets are children of the proxy and are deleted with
    // it.
    qDeleteAll(clients_);
}

QString CountingProxy::url() const {
    const QString credentials =
        user_.isEmpty() ? QString()
                        : QString::fromLatin1(user_ + ':' + password_) + QLatin1Char('@');
    const QString scheme = kind_ == Kind::Http    ? QStringLiteral("http://")
                           : kind_ == Kind::Https ? QStringLiteral("https://")
                                                  : QStringLiteral("socks5://");
    return scheme + credentials + QStringLiteral("127.0.0.1:") + QString::number(port());
}

void CountingProxy::count(const QByteArray &bytes) {
    // A request line counts at the start of the bytes or after a line end, so two requests sent
    // together count as two. Encrypted bytes in a tunnel don't show such lines.
    static const QRegularExpression line(QStringLiteral("(^|\\r\\n)(GET|HEAD|POST) \\S+ HTTP/"));
    auto it = line.globalMatch(QString::fromLatin1(bytes));
    while (it.hasNext()) {
        it.next();
        ++requests_;
    }
}

void CountingProxy::serve(QTcpSocket *socket) {
    Client *c = clients_.value(socket);
    if (!c)
        return;
    if (c->upstream) {
        const QByteArray bytes = socket->readAll();
        count(bytes);
        c->upstream->write(bytes);
        return;
    }
    c->pending += socket->readAll();
    if (kind_ != Kind::Socks5)
        serveHttp(*c);
    else
        serveSocks(*c);
}

void CountingProxy::serveHttp(Client &c) {
    const qsizetype end = c.pending.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    QList<QByteArray> lines = c.pending.left(end).split('\n');
    // What follows the blank line, such as the start of a body, has already been read from the
    // socket and must be handed on.
    const QByteArray rest = c.pending.mid(end + 4);
    c.pending.clear();
    const QList<QByteArray> first = lines.takeFirst().trimmed().split(' ');
    QByteArray authorization;
    QList<QByteArray> kept;
    for (const QByteArray &raw : std::as_const(lines)) {
        const QByteArray l = raw.trimmed();
        // Header names ignore case, so they are compared in lower case. The proxy's credentials
        // and the connection headers stay out of kept and do not go upstream.
        const QByteArray name = l.left(l.indexOf(':')).toLower();
        if (name == "proxy-authorization")
            authorization = l.mid(l.indexOf(':') + 1).trimmed();
        else if (name != "connection" && name != "proxy-connection" && name != "keep-alive")
            kept << l;
    }
    // After a refusal the connection stays open with pending emptied, so the client can repeat the
    // request with credentials. A refused request adds no target.
    if (!user_.isEmpty() && authorization != "Basic " + (user_ + ':' + password_).toBase64()) {
        ++refused_;
        c.socket->write("HTTP/1.1 407 Proxy Authentication Required\r\n"
                        "Proxy-Authenticate: Basic realm=\"test\"\r\nContent-Length: 0\r\n\r\n");
        return;
    }
    const QByteArray method = first.value(0);
    targets << QString::fromLatin1(first.value(1));
    if (method == "CONNECT") { // what passes through the tunnel is counted
        c.socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
        // These bytes came with the head and won't pass through the relaying branch of serve(), so
        // they are counted here.
        count(rest);
        tunnel(c, rest);
        return;
    }
    ++requests_;
    // Absolute form to origin form; one request per connection, so that
    // each one is seen here.
    QByteArray path = first.value(1);
    if (const qsizetype scheme = path.indexOf("://"); scheme >= 0) {
        const qsizetype slash = path.indexOf('/', scheme + 3);
        path = slash < 0 ? QByteArray("/") : path.mid(slash);
    }
    QByteArray head = method + ' ' + path + ' ' + first.value(2) + "\r\n";
    for (const QByteArray &l : std::as_const(kept))
        head += l + "\r\n";
    head += "Connection: close\r\n\r\n";
    tunnel(c, head + rest);
}

void CountingProxy::serveSocks(Client &c) {
    QByteArray &p = c.pending;
    // The stages follow one another without else, because a client may send several messages at
    // once. The greeting is a version, a count and that many methods: a count of 1 needs 3 bytes.
    if (c.stage == 0) {
        if (p.size() < 2 || p.size() < 2 + quint8(p[1]))
            return;
        const QByteArray methods = p.mid(2, quint8(p[1]));
        p.remove(0, 2 + methods.size());
        // Method 0 is no authentication, 2 is name and password. Without a user the client has to
        // offer 0, with one it has to offer 2.
        const char wanted = user_.isEmpty() ? 0x00 : 0x02;
        if (!methods.contains(wanted)) {
            ++refused_;
            c.socket->write(QByteArray("\x05\xff", 2));
            c.socket->disconnectFromHost();
            return;
        }
        c.socket->write(QByteArray("\x05", 1) + wanted);
        c.stage = user_.isEmpty() ? 2 : 1;
    }
    if (c.stage == 1) {
        // Enough bytes to read the password's length, which follows the name. For "ab" and "xyz"
        // it is p[4], and the whole message is 3 + 2 + 3 = 8 bytes.
        if (p.size() < 2 || p.size() < 3 + quint8(p[1]))
            return;
        const int userLength = quint8(p[1]);
        const int passwordLength = quint8(p[2 + userLength]);
        if (p.size() < 3 + userLength + passwordLength)
            return;
        const QByteArray user = p.mid(2, userLength);
        const QByteArray password = p.mid(3 + userLength, passwordLength);
        p.remove(0, 3 + userLength + passwordLength);
        if (user != user_ || password != password_) {
            ++refused_;
            c.socket->write(QByteArray("\x01\x01", 2));
            c.socket->disconnectFromHost();
            return;
        }
        c.socket->write(QByteArray("\x01\x00", 2));
        c.stage = 2;
    }
    if (p.size() < 5)
        return;
    const char type = p[3];
    // A host name carries its length in front, counted in here. For "abc" this gives 4: the name
    // starts at 5, the port is at 8 and 9, and the rest begins at 10.
    const int addressLength = type == 0x01 ? 4 : type == 0x04 ? 16 : 1 + quint8(p[4]);
    if (p.size() < 4 + addressLength + 2)
        return;
    QByteArray host = type == 0x03 ? p.mid(5, addressLength - 1) : p.mid(4, addressLength);
    if (type == 0x01)
        host = QByteArray::number(quint8(host[0])) + '.' + QByteArray::number(quint8(host[1])) +
               '.' + QByteArray::number(quint8(host[2])) + '.' +
               QByteArray::number(quint8(host[3]));
    // The port has its high byte first: 1 and 187 give 443. Without quint8, bytes above 127 could
    // count as negative.
    const int port = quint8(p[4 + addressLength]) * 256 + quint8(p[5 + addressLength]);
    const QByteArray rest = p.mid(6 + addressLength);
    p.clear();
    targets << QString::fromLatin1(host) + QLatin1Char(':') + QString::number(port);
    // Success is told before the upstream connection is tried. The length is given because the
    // text holds zero bytes, which would otherwise end it.
    c.socket->write(QByteArray("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10));
    count(rest);
    tunnel(c, rest);
}

void CountingProxy::tunnel(Client &c, const QByteArray &first) {
    // As a child of the client's socket, the upstream one can't outlive it.
    auto *up = new QTcpSocket(c.socket);
    c.upstream = up;
    QTcpSocket *client = c.socket;
    connect(up, &QTcpSocket::readyRead, client, [up, client] { client->write(up->readAll()); });
    connect(up, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
    connect(up, &QTcpSocket::errorOccurred, client, [client] { client->disconnectFromHost(); });
    // Started before the write: the socket keeps what is written while connecting and sends it
    // once connected.
    up->connectToHost(QHostAddress::LocalHost, upstream_);
    if (!first.isEmpty())
        up->write(first);
}
