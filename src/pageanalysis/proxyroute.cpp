/*
 * Turns proxy addresses from a setting or from environment variables into QNetworkProxy values,
 * and chooses the one that a request's address calls for. Both sources go through
 * ParseProxyAddress, which leaves a mark on an https proxy; ProxyOverTls reads that mark back, and
 * the text forms depend on it to write the right scheme. EnvironmentProxies parses its variables
 * once, when constructed, so later changes to the environment do not reach it. For a request,
 * queryProxy asks forUrl, which checks the bypass list before it picks a proxy, and then hands the
 * result to route_ when there is one.
 */
#include "pageanalysis/proxyroute.h"

#include <QHostAddress>

namespace {

constexpr quint16 kDefaultProxyPort = 1080;
constexpr quint16 kDefaultTlsProxyPort = 443; // as curl has it
// QNetworkProxy has no word for TLS to the proxy: the mark is a header of
// its own, and a proxy so marked is never handed to a manager (a bridge
// stands in for it, see ProxyBridges), so the header is never sent.
constexpr char kTlsMark[] = "X-Tavrix-Proxy-Over-TLS";

// The first name with a non-blank value decides: if that value does not parse, the result is unset
// and the later names are not tried.
std::optional<QNetworkProxy> FromEnvironment(const QProcessEnvironment &environment,
                                             const QStringList &names) {
    for (const QString &name : names) {
        const QString value = environment.value(name).trimmed();
        if (!value.isEmpty())
            return ParseProxyAddress(value).proxy;
    }
    return std::nullopt;
}

} // namespace

ProxyParse ParseProxyAddress(const QString &text) {
    const QString trimmed = text.trimmed();
    // The scheme has to be added before parsing: QUrl would take the "localhost" of
    // "localhost:3128" for a scheme.
    QUrl url(trimmed.contains(QLatin1String("://")) ? trimmed : QStringLiteral("http://") + trimmed,
             QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Built from scheme, host and port alone, so that the cause below cannot repeat a user name or
    // password.
    const QString shown =
        scheme + QStringLiteral("://") + url.host() +
        (url.port() > 0 ? QLatin1Char(':') + QString::number(url.port()) : QString());
    if (!url.isValid() || url.host().isEmpty() || (!url.path().isEmpty() && url.path() != "/") ||
        url.hasQuery() || url.hasFragment())
        return {std::nullopt, QStringLiteral("a proxy is given as http://HOST:PORT, "
                                             "https://HOST:PORT or socks5://HOST:PORT")};
    QNetworkProxy::ProxyType type;
    const bool tls = scheme == QLatin1String("https");
    if (scheme == QLatin1String("http") || tls)
        type = QNetworkProxy::HttpProxy;
    else if (scheme == QLatin1String("socks5") || scheme == QLatin1String("socks5h"))
        type = QNetworkProxy::Socks5Proxy;
    else
        return {std::nullopt,
                QStringLiteral("the proxy %1 is neither http, https nor socks5").arg(shown)};
    QNetworkProxy proxy(type, url.host(),
                        quint16(url.port(tls ? kDefaultTlsProxyPort : kDefaultProxyPort)),
                        url.userName(QUrl::FullyDecoded), url.password(QUrl::FullyDecoded));
    if (tls)
        proxy.setRawHeader(kTlsMark, "1");
    return {proxy, {}};
}

std::optional<QNetworkProxy> ProxyOfSetting(const ProxySettings &setting, QString *cause) {
    switch (setting.mode) {
    case ProxySettings::Mode::Environment:
        // Unset here too, as for an address that does not parse; only *cause tells the two apart.
        return std::nullopt;
    case ProxySettings::Mode::None:
        return QNetworkProxy(QNetworkProxy::NoProxy);
    case ProxySettings::Mode::Given:
        break;
    }
    ProxyParse parsed = ParseProxyAddress(setting.url);
    if (!parsed.proxy && cause)
        *cause = parsed.cause;
    return parsed.proxy;
}

QString ProxyShown(const QNetworkProxy &proxy) {
    if (proxy.type() != QNetworkProxy::HttpProxy && proxy.type() != QNetworkProxy::Socks5Proxy)
        return QStringLiteral("no proxy");
    // An IPv6 host needs brackets to keep its colons apart from the port's: "::1" with port 3128
    // gives "[::1]:3128".
    const QString host = proxy.hostName().contains(QLatin1Char(':')) ? '[' + proxy.hostName() + ']'
                                                                     : proxy.hostName();
    // The TLS test comes first because a marked proxy has the type HttpProxy as well.
    const QString scheme = ProxyOverTls(proxy)                        ? QStringLiteral("https://")
                           : proxy.type() == QNetworkProxy::HttpProxy ? QStringLiteral("http://")
                                                                      : QStringLiteral("socks5://");
    return scheme + host + QLatin1Char(':') + QString::number(proxy.port());
}

bool ProxyOverTls(const QNetworkProxy &proxy) {
    return proxy.type() == QNetworkProxy::HttpProxy && proxy.hasRawHeader(kTlsMark);
}

QString ProxyUrlText(const QNetworkProxy &proxy) {
    QUrl url(ProxyShown(proxy));
    // DecodedMode takes a "%" in the credentials literally, so that it is written as "%25" and not
    // read as the start of an escape.
    url.setUserName(proxy.user(), QUrl::DecodedMode);
    url.setPassword(proxy.password(), QUrl::DecodedMode);
    return url.toString(QUrl::FullyEncoded);
}

EnvironmentProxies::EnvironmentProxies(const QProcessEnvironment &environment)
    : http_(FromEnvironment(environment, {QStringLiteral("http_proxy")})),
      https_(FromEnvironment(environment,
                             {QStringLiteral("https_proxy"), QStringLiteral("HTTPS_PROXY")})),
      all_(FromEnvironment(environment,
                           {QStringLiteral("all_proxy"), QStringLiteral("ALL_PROXY")})) {
    QString list = environment.value(QStringLiteral("no_proxy"));
    if (list.trimmed().isEmpty())
        list = environment.value(QStringLiteral("NO_PROXY"));
    // Entries are kept in lower case because bypassed compares them with a lower-cased host.
    for (const QString &entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const QString e = entry.trimmed().toLower(); !e.isEmpty())
            noProxy_ << e;
}

bool EnvironmentProxies::bypassed(const QString &host) const {
    const QString name = host.toLower();
    QHostAddress address;
    const bool literal = address.setAddress(name);
    if (name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost")) ||
        (literal && address.isLoopback()))
        return true;
    for (const QString &entry : noProxy_) {
        if (entry == QLatin1String("*"))
            return true;
        if (literal && entry.contains(QLatin1Char('/'))) {
            const auto [net, prefix] = QHostAddress::parseSubnet(entry);
            if (prefix >= 0 && address.isInSubnet(net, prefix))
                return true;
            continue;
        }
        // ".example.org" and "example.org" mean the same: both match example.org and
        // a.example.org, but not badexample.org, since the dot is part of the suffix compared.
        const QString domain = entry.startsWith(QLatin1Char('.')) ? entry.mid(1) : entry;
        if (literal ? QHostAddress(domain) == address
                    : name == domain || name.endsWith(QLatin1Char('.') + domain))
            return true;
    }
    return false;
}

QNetworkProxy EnvironmentProxies::forUrl(const QUrl &url) const {
    if (!any() || bypassed(url.host()))
        return QNetworkProxy::NoProxy;
    const QString scheme = url.scheme().toLower();
    // Every scheme but https uses http_ here; all_ steps in only when the scheme's own proxy is
    // unset.
    const std::optional<QNetworkProxy> &own = scheme == QLatin1String("https") ? https_ : http_;
    if (own)
        return *own;
    return all_ ? *all_ : QNetworkProxy(QNetworkProxy::NoProxy);
}

QList<QNetworkProxy> EnvironmentProxyFactory::queryProxy(const QNetworkProxyQuery &query) {
    const QNetworkProxy proxy = proxies_.forUrl(query.url());
    // The list has one entry, so a failing proxy is not followed by a direct attempt. route_ is
    // also given NoProxy and must cope with it.
    return {route_ ? route_(proxy) : proxy};
}
