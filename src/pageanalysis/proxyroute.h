#pragma once

#include "core/proxysettings.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// A proxy as a person writes it: http://[USER:PASSWORD@]HOST[:PORT],
// https://... (an HTTP proxy reached over TLS, see ProxyOverTls) or
// socks5://... (socks5h:// alike: the proxy resolves names), a bare
// HOST:PORT taken as http; the port defaults to 1080 (443 for https). The
// proxy, or why the text names none (never quoting its credentials).
struct ProxyParse {
    std::optional<QNetworkProxy> proxy;
    QString cause;
};
ProxyParse ParseProxyAddress(const QString &text);

// What a network context is given for a proxy setting: unset for the
// environment's, NoProxy for none, else the proxy written; unset with *cause
// when what is written is no proxy.
std::optional<QNetworkProxy> ProxyOfSetting(const ProxySettings &setting, QString *cause);

// The proxy as it may be shown or logged: its scheme, host and port, never
// its credentials ("http://127.0.0.1:3128"); "no proxy" for none.
QString ProxyShown(const QNetworkProxy &proxy);
// Whether proxy is reached over TLS (https://): an HTTP proxy that a
// manager cannot use itself, only through a bridge (ProxyBridges).
bool ProxyOverTls(const QNetworkProxy &proxy);
// As yt-dlp and ffmpeg take it in their environment, credentials included.
QString ProxyUrlText(const QNetworkProxy &proxy);

// The environment's proxies, read as curl reads them: http_proxy for http
// addresses (the upper-case HTTP_PROXY is not read: a web server's CGI sets
// it from a request's header), https_proxy or HTTPS_PROXY for https, else
// all_proxy or ALL_PROXY; no_proxy or NO_PROXY lists what goes direct
// ("*", host names matching themselves and every name below them, addresses,
// address/prefix ranges). Loopback addresses go direct too, as a desktop's
// proxy settings have them.
class EnvironmentProxies {
public:
    explicit EnvironmentProxies(const QProcessEnvironment &environment);
    QNetworkProxy forUrl(const QUrl &url) const;
    // Whether any proxy is set at all.
    bool any() const { return http_ || https_ || all_; }

private:
    bool bypassed(const QString &host) const;

    std::optional<QNetworkProxy> http_, https_, all_;
    QStringList noProxy_;
};

// A lane's factory: each request's proxy as the environment says, passed
// through route when given (a TLS proxy's bridge in its place).
class EnvironmentProxyFactory : public QNetworkProxyFactory {
public:
    explicit EnvironmentProxyFactory(EnvironmentProxies proxies,
                                     std::function<QNetworkProxy(const QNetworkProxy &)> route = {})
        : proxies_(std::move(proxies)), route_(std::move(route)) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override;

private:
    EnvironmentProxies proxies_;
    std::function<QNetworkProxy(const QNetworkProxy &)> route_;
};
