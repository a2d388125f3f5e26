#pragma once

#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QTcpServer>

#include <map>
#include <memory>

// Qt cannot speak TLS to a proxy, so a proxy reached over TLS
// (https://HOST:PORT) is bridged: a listener on 127.0.0.1 that opens a
// verified TLS connection to the proxy for every connection it accepts and
// copies the bytes both ways, unchanged and unlogged. The managers and
// yt-dlp use the bridge as a plain HTTP proxy, so that CONNECT, requests in
// absolute form and Proxy-Authorization reach the proxy as they were sent.
// It lives on the thread that made it, which must run an event loop.
class ProxyBridge : public QObject {
public:
    // proxy: the TLS proxy (its host and port); authorities: trusted as
    // well as the system's for its certificate; authorityProblem: why a
    // file of them could not be read (every connection then fails so).
    ProxyBridge(const QNetworkProxy &proxy, QList<QSslCertificate> authorities,
                QString authorityProblem);
    ~ProxyBridge() override;

    // The bridge as the manager's proxy: an HTTP proxy on loopback with
    // the credentials of proxy, which pass through to it.
    QNetworkProxy local(const QNetworkProxy &proxy) const;
    // Why the latest connection to the proxy could not be made (" refused
    // the connection", ": certificate not trusted: ..."), to follow "the
    // proxy https://HOST:PORT"; empty once one was made.
    QString failure() const { return failure_; }

private:
    struct Pair;
    void accept();
    void opened(Pair *pair);
    void failed(Pair *pair, const QString &why);
    void close(Pair *pair);

    const QString host_;
    const quint16 port_;
    const QList<QSslCertificate> authorities_;
    const QString authorityProblem_;
    QTcpServer server_;
    QString failure_;
    std::map<Pair *, std::unique_ptr<Pair>> pairs_;
};

// The bridges of one network context, one for each TLS proxy and file of
// authorities it was asked for, made on first use.
class ProxyBridges {
public:
    ProxyBridges();
    ~ProxyBridges();
    // A proxy for a manager or a child: a TLS proxy's bridge, any other as
    // it is.
    QNetworkProxy route(const QNetworkProxy &proxy);
    // The latest failure of the TLS proxy's bridge (see ProxyBridge); empty
    // for any other proxy or none yet.
    QString failure(const QNetworkProxy &proxy) const;
    // The file of certificate authorities trusted for TLS proxies besides
    // the system's, for bridges made from now on; empty for none.
    void setAuthorityFile(const QString &path);

private:
    QString key(const QNetworkProxy &proxy) const;

    QString authorityFile_;
    std::map<QString, std::unique_ptr<ProxyBridge>> bridges_;
};
