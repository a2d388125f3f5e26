#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSslConfiguration>
#include <QStringList>
#include <QTcpServer>

#include <optional>

class QTcpSocket;
class TestCertificate;

// A loopback proxy that relays everything to one upstream server (whatever
// host a client names, so a name nobody resolves works too) and counts the
// requests it relays: an HTTP proxy (a request in absolute form, or CONNECT),
// the same spoken over TLS (Https, with a test's certificate), or a SOCKS5
// proxy, optionally asking for a user name and password. Every HTTP request
// passing through a tunnel is counted by its request line.
class CountingProxy : public QObject {
public:
    enum class Kind { Http, Https, Socks5 };
    CountingProxy(Kind kind, quint16 upstreamPort, QByteArray user = {}, QByteArray password = {},
                  const TestCertificate *certificate = nullptr);
    ~CountingProxy() override;

    quint16 port() const { return server_.serverPort(); }
    // The proxy's address as a user writes it, credentials included.
    QString url() const;
    int requests() const { return requests_; }
    int refusedCredentials() const { return refused_; }
    QStringList targets; // the addresses asked for (HTTP), or host:port (SOCKS5)

private:
    struct Client;
    void serve(QTcpSocket *socket);
    void serveHttp(Client &c);
    void serveSocks(Client &c);
    void tunnel(Client &c, const QByteArray &first);
    void count(const QByteArray &bytes);

    const Kind kind_;
    const quint16 upstream_;
    const QByteArray user_, password_;
    // Hands out QSslSockets that start their server handshake when TLS is on.
    class Listener : public QTcpServer {
    public:
        std::optional<QSslConfiguration> tls;

    protected:
        void incomingConnection(qintptr descriptor) override;
    };
    Listener server_;
    QHash<QTcpSocket *, Client *> clients_;
    int requests_ = 0;
    int refused_ = 0;
};
