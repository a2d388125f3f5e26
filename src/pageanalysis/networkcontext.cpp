#include "pageanalysis/networkcontext.h"

#include <QNetworkAccessManager>

namespace {

thread_local NetworkContext *installed = nullptr;

// One budget for every transfer of the process, whatever thread it runs on.
std::shared_ptr<RateLimiter> ProcessLimiter() {
    static const auto limiter = std::make_shared<RateLimiter>();
    return limiter;
}

} // namespace

NetworkContext::NetworkContext(NetworkSettings settings)
    : settings_(std::move(settings)),
      limiter_(settings_.rateLimiter ? settings_.rateLimiter : ProcessLimiter()),
      previous_(installed) {
    installed = this;
}

NetworkContext::~NetworkContext() {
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
        manager->setProxy(*settings_.proxy);
    if (settings_.silenceMs > 0)
        manager->setTransferTimeout(settings_.silenceMs);
    return manager;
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
