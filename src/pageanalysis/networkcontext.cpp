#include "pageanalysis/networkcontext.h"

#include "pageanalysis/desktopproxy.h"
#include "pageanalysis/proxybridge.h"
#include "pageanalysis/proxyroute.h"

#include <QNetworkAccessManager>

namespace {

thread_local NetworkContext *installed = nullptr;

// One budget for every transfer of the process, whatever thread it runs on.
std::shared_ptr<RateLimiter> ProcessLimiter() {
    static const auto limiter = std::make_shared<RateLimiter>();
    return limiter;
}

std::shared_ptr<HostBudget> ProcessBudget() {
    static const auto budget = std::make_shared<HostBudget>();
    return budget;
}

} // namespace

NetworkContext::NetworkContext(NetworkSettings settings)
    : settings_(std::move(settings)),
      limiter_(settings_.rateLimiter ? settings_.rateLimiter : ProcessLimiter()),
      budget_(settings_.hostBudget ? settings_.hostBudget : ProcessBudget()),
      pool_(std::make_shared<LanePool>([this] { return lane(); })),
      bridges_(std::make_shared<ProxyBridges>()), previous_(installed) {
    installed = this;
}

NetworkContext::~NetworkContext() {
    pool_->detach();
    if (installed == this)
        installed = previous_;
}

NetworkContext &NetworkContext::current() {
    if (installed)
        return *installed;
    thread_local NetworkContext defaults; // installs itself
    return defaults;
}

std::unique_ptr<QNetworkAccessManager> NetworkContext::lane() const {
    auto manager = std::make_unique<QNetworkAccessManager>();
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    if (settings_.proxy)
        manager->setProxy(bridges_->route(*settings_.proxy));
    else // the manager owns it
        manager->setProxyFactory(
            new EnvironmentProxyFactory(EnvironmentProxies(ProxyEnvironment()), bridgeRoute()));
    if (settings_.silenceMs > 0)
        manager->setTransferTimeout(settings_.silenceMs);
    return manager;
}

HostBudget::Wait NetworkContext::hostLane(const QUrl &url, QObject *receiver,
                                          std::function<void(HostLane)> granted) const {
    return pool_->ask(pool_, *budget_, url, receiver, std::move(granted));
}

QByteArray NetworkContext::agent(RequestKind kind) const {
    if (!settings_.userAgent.isEmpty())
        return settings_.userAgent;
    switch (kind) {
    case RequestKind::Page:
        return QByteArrayLiteral("Mozila/5.0");
    case RequestKind::Probe:
        return QByteArrayLiteral("InetURL:/1.0");
    case RequestKind::Transfer:
        return {}; // Qt's own
    case RequestKind::Update:
        return QByteArrayLiteral("Tavrix/" TAVRIX_VERSION);
    }
    return {};
}

void NetworkContext::prepare(QNetworkRequest &request, RequestKind kind) const {
    if (const QByteArray given = agent(kind); !given.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, given);
}

// --- what a child that fetches by itself (yt-dlp) is told -------------------

QStringList NetworkContext::ytdlpArguments(const RateLimiter::Share &share) const {
    QStringList args;
    if (share.bytesPerSecond() > 0)
        args << QStringLiteral("--limit-rate") << QString::number(share.bytesPerSecond());
    return args;
}

QProcessEnvironment NetworkContext::childEnvironment() const {
    if (!settings_.proxy) // the environment's proxy (or the desktop's), as it reads it
        return bridged(ProxyEnvironment());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"})
        environment.remove(QString::fromLatin1(name));
    if (settings_.proxy->type() != QNetworkProxy::NoProxy) {
        const QString url = ProxyUrlText(bridges_->route(*settings_.proxy));
        for (const char *name : {"http_proxy", "https_proxy", "HTTPS_PROXY"})
            environment.insert(QString::fromLatin1(name), url);
    }
    return environment;
}

// --- the proxy ---------------------------------------------------------------

void NetworkContext::setProxy(std::optional<QNetworkProxy> proxy) {
    settings_.proxy = std::move(proxy);
    pool_->clear(); // kept managers went through the old one
}

QNetworkProxy NetworkContext::proxyFor(const QUrl &url) const {
    if (settings_.proxy)
        return *settings_.proxy;
    return EnvironmentProxies(ProxyEnvironment()).forUrl(url);
}

QString NetworkContext::proxyCause(QNetworkReply::NetworkError error, const QUrl &url) const {
    const QNetworkProxy proxy = proxyFor(url);
    if (proxy.type() == QNetworkProxy::NoProxy)
        return {};
    if (const QString tls = tlsProxyCause(error, proxy); !tls.isEmpty())
        return tls;
    // Qt reports a proxy it cannot reach as it would the server. An HTTP
    // proxy answers for the server with a status, so these are its own; a
    // SOCKS proxy passes the server's refusal on in the same words.
    const bool http = proxy.type() == QNetworkProxy::HttpProxy;
    const QString shown = ProxyShown(proxy);
    if (error == QNetworkReply::ConnectionRefusedError)
        return http ? QStringLiteral("the proxy ") + shown +
                          QStringLiteral(" refused the connection")
                    : QStringLiteral("the connection through the proxy ") + shown +
                          QStringLiteral(" was refused");
    if (error == QNetworkReply::HostNotFoundError)
        return http ? QStringLiteral("the proxy ") + shown + QStringLiteral(" was not found")
                    : QStringLiteral("the proxy ") + shown +
                          QStringLiteral(" or the server behind it was not found");
    QString what;
    switch (error) {
    case QNetworkReply::ProxyConnectionRefusedError:
        what = QStringLiteral("refused the connection");
        break;
    case QNetworkReply::ProxyConnectionClosedError:
        what = QStringLiteral("closed the connection");
        break;
    case QNetworkReply::ProxyNotFoundError:
        what = QStringLiteral("was not found");
        break;
    case QNetworkReply::ProxyTimeoutError:
        what = QStringLiteral("did not answer in time");
        break;
    case QNetworkReply::ProxyAuthenticationRequiredError:
        what = QStringLiteral("refused the credentials (or asks for some)");
        break;
    case QNetworkReply::UnknownProxyError:
        what = QStringLiteral("failed");
        break;
    default:
        return {};
    }
    return QStringLiteral("the proxy ") + shown + QLatin1Char(' ') + what;
}

QString NetworkContext::throughProxy(const QUrl &url) const {
    const QNetworkProxy proxy = proxyFor(url);
    if (proxy.type() == QNetworkProxy::NoProxy)
        return {};
    return QStringLiteral(" (through the proxy ") + ProxyShown(proxy) + QLatin1Char(')');
}

// --- a proxy reached over TLS: through a bridge of this context -------------

std::function<QNetworkProxy(const QNetworkProxy &)> NetworkContext::bridgeRoute() const {
    // A lane may outlive its context; its TLS proxy then is one nobody
    // answers on, never the proxy itself in the clear.
    return [bridges = std::weak_ptr<ProxyBridges>(bridges_)](const QNetworkProxy &proxy) {
        if (const auto alive = bridges.lock())
            return alive->route(proxy);
        return ProxyOverTls(proxy)
                   ? QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 0)
                   : proxy;
    };
}

QProcessEnvironment NetworkContext::bridged(QProcessEnvironment environment) const {
    // yt-dlp and ffmpeg speak no TLS to a proxy either: they get its bridge.
    for (const char *name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        const QString key = QString::fromLatin1(name);
        if (!environment.contains(key))
            continue;
        const ProxyParse parsed = ParseProxyAddress(environment.value(key));
        if (parsed.proxy && ProxyOverTls(*parsed.proxy))
            environment.insert(key, ProxyUrlText(bridges_->route(*parsed.proxy)));
    }
    return environment;
}

QString NetworkContext::tlsProxyCause(QNetworkReply::NetworkError error,
                                      const QNetworkProxy &proxy) const {
    // The bridge cut the connection off because it could not reach the
    // proxy: its cause, not what the manager saw (a closed connection).
    const bool connection =
        error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied &&
        error != QNetworkReply::OperationCanceledError && error != QNetworkReply::TimeoutError;
    const QString failure = connection ? bridges_->failure(proxy) : QString();
    return failure.isEmpty() ? QString()
                             : QStringLiteral("the proxy ") + ProxyShown(proxy) + failure;
}

bool NetworkContext::proxyUnreachable(const QUrl &url) const {
    return !bridges_->failure(proxyFor(url)).isEmpty();
}

void NetworkContext::setProxyAuthorities(const QString &path) {
    bridges_->setAuthorityFile(path);
    pool_->clear(); // kept managers went through the old bridges
}
