/*
 * Lets a client that speaks only plain HTTP proxying use a proxy reached over TLS.
 * ProxyBridges::route keeps one bridge per key and hands out its loopback address; the bridge
 * pairs each connection accepted there with a TLS socket to the real proxy. Bytes flow once the
 * handshake is done, and each direction is throttled by what the other side still has to send.
 * pairs_ owns the pair records and tells whether one is still alive, while failure_ keeps the
 * latest cause for whoever asks after a failed request.
 */
#include "pageanalysis/proxybridge.h"

#include "pageanalysis/proxyroute.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Bounds what waits in the bridge for one direction: a side stops being
// read while the other still has this much to send.
constexpr qint64 kChunk = 64 * 1024;
constexpr qint64 kHighWater = 256 * 1024;
// Qt's TLS socket crawls with a small read buffer (it refills it a record
// at a time through queued calls): a larger bound for it.
constexpr qint64 kTlsReadBuffer = 4 * 1024 * 1024;
// A proxy that neither connects nor completes its handshake in this long.
constexpr int kOpenMs = 20000;

// A TLS socket holds data in two places, plain bytes not yet encrypted and encrypted bytes not yet
// sent; both count against the bound.
qint64 Queued(const QAbstractSocket *socket) {
    if (const auto *tls = qobject_cast<const QSslSocket *>(socket))
        return tls->bytesToWrite() + tls->encryptedBytesToWrite();
    return socket->bytesToWrite();
}

// The bound is tested before each chunk, so it can be passed by one: with 255 KiB queued another
// 64 KiB still goes in. What stays unread raises no new readyRead, so the writing side's progress
// signals must call this again.
void Pump(QAbstractSocket *from, QAbstractSocket *to) {
    while (from->bytesAvailable() > 0 && Queued(to) < kHighWater)
        to->write(from->read(kChunk));
}

QString OpenFailure(const QSslSocket &socket, QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral(" refused the connection");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral(" was not found");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral(" did not answer in time");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral(" closed the connection");
    case QAbstractSocket::SslHandshakeFailedError:
        break;
    default:
        return QStringLiteral(": ") + socket.errorString();
    }
    QStringList errors;
    for (const QSslError &e : socket.sslHandshakeErrors())
        errors << e.errorString();
    // No certificate errors means the handshake broke for another reason, which only the socket's
    // own text names.
    if (errors.isEmpty())
        return QStringLiteral(": the TLS handshake failed: ") + socket.errorString();
    errors.removeDuplicates();
    return QStringLiteral(": certificate not trusted: ") + errors.join(QStringLiteral("; "));
}

} // namespace

// The sockets are children of the bridge, not owned here; the record lives in pairs_ under its own
// address, so lambdas may hold the bare pointer until close().
struct ProxyBridge::Pair {
    QTcpSocket *client = nullptr;
    QSslSocket *upstream = nullptr;
    bool open = false;    // encrypted, relaying
    bool closing = false; // one side has gone, the other is told
};

ProxyBridge::ProxyBridge(const QNetworkProxy &proxy, QList<QSslCertificate> authorities,
                         QString authorityProblem)
    : host_(proxy.hostName()), port_(proxy.port()), authorities_(std::move(authorities)),
      authorityProblem_(std::move(authorityProblem)) {
    connect(&server_, &QTcpServer::newConnection, this, &ProxyBridge::accept);
    // Without a port number the system picks a free one, which local() reads back.
    if (!server_.listen(QHostAddress::LocalHost))
        failure_ = QStringLiteral(": no loopback port could be opened to reach it (") +
                   server_.errorString() + QLatin1Char(')');
}

ProxyBridge::~ProxyBridge() {
    // The sockets die in the QObject base destructor, after pairs_ is gone; a signal from them
    // then would reach destroyed members.
    for (auto &[key, pair] : pairs_) {
        pair->client->disconnect(this);
        pair->upstream->disconnect(this);
    }
    // The sockets are children of this object and go with it.
}

// The credentials go to the client, which sends them in its own proxy request; the bridge merely
// relays them.
QNetworkProxy ProxyBridge::local(const QNetworkProxy &proxy) const {
    return QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                         server_.serverPort(), proxy.user(), proxy.password());
}

void ProxyBridge::accept() {
    while (QTcpSocket *client = server_.nextPendingConnection()) {
        // A pending connection belongs to the server at first; as a child of the bridge it shares
        // the upstream socket's lifetime.
        client->setParent(this);
        client->setReadBufferSize(kHighWater);
        auto owned = std::make_unique<Pair>();
        Pair *pair = owned.get();
        pair->client = client;
        pair->upstream = new QSslSocket(this);
        pair->upstream->setReadBufferSize(kTlsReadBuffer);
        // Must come before failed(), because close() ignores a pair that is not in the map.
        pairs_.emplace(pair, std::move(owned));
        if (!authorityProblem_.isEmpty()) {
            failed(pair, authorityProblem_);
            continue;
        }
        QSslSocket *up = pair->upstream;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(authorities_);
        up->setSslConfiguration(tls);
        // Set after the configuration, which brings a verify mode of its own and would overwrite
        // this one.
        up->setPeerVerifyMode(QSslSocket::VerifyPeer);

        // Until the handshake ends the client's bytes wait in its read buffer; opened() fetches
        // them, as their readyRead has passed.
        connect(client, &QTcpSocket::readyRead, this, [pair] {
            if (pair->open)
                Pump(pair->client, pair->upstream);
        });
        connect(client, &QTcpSocket::bytesWritten, this,
                [pair] { Pump(pair->upstream, pair->client); });
        connect(up, &QSslSocket::readyRead, this, [pair] { Pump(pair->upstream, pair->client); });
        const auto drained = [pair] {
            if (pair->open)
                Pump(pair->client, pair->upstream);
        };
        connect(up, &QSslSocket::bytesWritten, this, drained);
        connect(up, &QSslSocket::encryptedBytesWritten, this, drained);
        connect(up, &QSslSocket::encrypted, this, [this, pair] { opened(pair); });
        connect(up, &QSslSocket::errorOccurred, this,
                [this, pair](QAbstractSocket::SocketError error) {
                    // Once open, a lost connection is handled through disconnected, so only a
                    // failure to open is recorded as a cause.
                    if (!pair->open)
                        failed(pair, OpenFailure(*pair->upstream, error));
                });
        // Either side gone: the other gets what is left, then is closed too.
        const auto gone = [this, pair](QAbstractSocket *from, QAbstractSocket *to) {
            // Second pass of an orderly end: the client leaves, its last bytes go upstream and
            // closing is set; when upstream has sent them and disconnects, this branch removes the
            // pair.
            if (!pair->open || pair->closing || to->state() != QAbstractSocket::ConnectedState) {
                close(pair);
                return;
            }
            pair->closing = true;
            if (from->bytesAvailable() > 0)
                to->write(from->readAll()); // bounded by the read buffer
            to->disconnectFromHost();
        };
        connect(client, &QTcpSocket::disconnected, this,
                [pair, gone] { gone(pair->client, pair->upstream); });
        connect(up, &QSslSocket::disconnected, this,
                [pair, gone] { gone(pair->upstream, pair->client); });
        QTimer::singleShot(kOpenMs, up, [this, pair] {
            // The map is asked first: a closed pair is already freed while its socket still awaits
            // deleteLater.
            if (pairs_.count(pair) && !pair->open)
                failed(pair, QStringLiteral(" did not answer in time"));
        });
        up->connectToHostEncrypted(host_, port_);
    }
}

void ProxyBridge::opened(Pair *pair) {
    pair->open = true;
    failure_.clear();
    Pump(pair->client, pair->upstream);
    Pump(pair->upstream, pair->client);
}

void ProxyBridge::failed(Pair *pair, const QString &why) {
    // Kept before the client is cut off, so that the failure it sees has
    // its cause already.
    failure_ = why;
    close(pair);
}

// Safe to repeat, since the pair leaves the map first. Signals are cut before abort(), which would
// otherwise emit disconnected and re-enter with this pair; deleteLater is needed because one of
// these sockets may be the caller.
void ProxyBridge::close(Pair *pair) {
    const auto found = pairs_.find(pair);
    if (found == pairs_.end())
        return;
    std::unique_ptr<Pair> owned = std::move(found->second);
    pairs_.erase(found);
    for (QAbstractSocket *socket : {static_cast<QAbstractSocket *>(pair->client),
                                    static_cast<QAbstractSocket *>(pair->upstream)}) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

// --- one context's bridges ----------------------------------------------------

ProxyBridges::ProxyBridges() = default;
ProxyBridges::~ProxyBridges() = default;

// User and password are left out, as local() takes them from the proxy passed in; the authority
// file is included because a bridge keeps the certificates it was built with.
QString ProxyBridges::key(const QNetworkProxy &proxy) const {
    return proxy.hostName() + QLatin1Char(':') + QString::number(proxy.port()) + QLatin1Char('\n') +
           authorityFile_;
}

QNetworkProxy ProxyBridges::route(const QNetworkProxy &proxy) {
    if (!ProxyOverTls(proxy))
        return proxy;
    std::unique_ptr<ProxyBridge> &bridge = bridges_[key(proxy)];
    if (!bridge) {
        QList<QSslCertificate> authorities;
        QString problem;
        if (!authorityFile_.isEmpty()) {
            // FixedString takes the path literally, so wildcard characters in a file name are not
            // expanded.
            authorities = QSslCertificate::fromPath(authorityFile_, QSsl::Pem,
                                                    QSslCertificate::PatternSyntax::FixedString);
            if (authorities.isEmpty())
                problem = QStringLiteral(": the certificate authority file ") + authorityFile_ +
                          QStringLiteral(" cannot be read or holds no certificate");
        }
        // Built even when there is a problem: each connection then fails with that cause, and
        // failure() can report it.
        bridge = std::make_unique<ProxyBridge>(proxy, std::move(authorities), problem);
    }
    return bridge->local(proxy);
}

QString ProxyBridges::failure(const QNetworkProxy &proxy) const {
    if (!ProxyOverTls(proxy))
        return {};
    // Looks up with find, so that asking for a cause never creates a bridge.
    const auto found = bridges_.find(key(proxy));
    return found == bridges_.end() ? QString() : found->second->failure();
}

void ProxyBridges::setAuthorityFile(const QString &path) {
    // Existing bridges go on with their old certificates; the next route() forms another key and
    // builds a new one. Returning to an earlier path finds its earlier bridge, without reading the
    // file again.
    authorityFile_ = path;
}
