#pragma once

#include "pageanalysis/hostbudget.h"
#include "pageanalysis/hostlane.h"
#include "pageanalysis/ratelimiter.h"

#include <QByteArray>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class ProxyBridges;

// What a request is for. Each kind has its own user agent unless the
// context names one for all.
enum class RequestKind {
    Page,     // the watch page
    Probe,    // the reachability test of a stream address
    Transfer, // a stream or a picture, by the transfer
    Update,   // the update file at start-up
};

// What every request of a thread shares. The defaults are the program's
// behaviour without any setting: each kind's own agent, the environment's
// proxy, each fetch's own time-outs, no rate limit. No cookie is shared: the page
// analysis sends none, and a lane keeps only what its own answers set.
struct NetworkSettings {
    QByteArray userAgent; // empty: each kind sends its own
    // The user's proxy for every request (QNetworkProxy::NoProxy: none at
    // all); unset: the environment's (http_proxy, https_proxy, all_proxy,
    // no_proxy; see EnvironmentProxies).
    std::optional<QNetworkProxy> proxy;
    // A request that names no time-out of its own (the transfer's, the
    // update check's) ends after this long without a byte; 0: never. The
    // page fetch and the probe keep their own.
    int silenceMs = 0;
    // Spans every transfer of the process: give every thread's context the
    // same one. None: the process's own, unlimited unless told otherwise.
    std::shared_ptr<RateLimiter> rateLimiter;
    // The connections per host every download shares, as rateLimiter: give
    // every thread's context the same one. None: the process's own.
    std::shared_ptr<HostBudget> hostBudget;
};

// The one place that owns the network for the thread it was made on, in the
// manner of a download manager: the settings above, and the managers every
// fetch (page, probe, transfer, cover, update file) takes its connections
// from. A manager opens at most six connections to a host and queues the
// rest, so a fetch that needs a connection of its own asks for a lane: a
// manager of its own, configured like every other. A front end makes one on
// its thread before any fetch and keeps it for the thread's life; a thread
// without one gets one with the defaults on first use.
class NetworkContext {
public:
    explicit NetworkContext(NetworkSettings settings = {});
    ~NetworkContext();
    NetworkContext(const NetworkContext &) = delete;
    NetworkContext &operator=(const NetworkContext &) = delete;

    // The context of the calling thread.
    static NetworkContext &current();

    // A manager for one connection (or one lane of tests), set up from the
    // settings. It belongs to the caller and to the calling thread.
    std::unique_ptr<QNetworkAccessManager> lane() const;
    // What every request of kind carries: its agent.
    void prepare(QNetworkRequest &request, RequestKind kind) const;
    RateLimiter &rateLimiter() const { return *limiter_; }
    HostBudget &hostBudget() const { return *budget_; }
    // A lane for one connection of a download to url's host, within the
    // host's budget: granted on receiver's thread once a slot is free (see
    // HostBudget::ask), with the manager a connection to the same origin
    // gave back if one is kept. Keep the Wait while waiting.
    HostBudget::Wait hostLane(const QUrl &url, QObject *receiver,
                              std::function<void(HostLane)> granted) const;

    // The agent a request of kind sends.
    QByteArray agent(RequestKind kind) const;

    // --- what a child that fetches by itself (yt-dlp) is told ---------------
    // The same network for yt-dlp's download: its --limit-rate, the share of
    // the process's limit it holds (keep it while yt-dlp runs).
    QStringList ytdlpArguments(const RateLimiter::Share &share) const;
    // The environment such a child starts with: the same proxy as ours (in
    // the environment, where no other user sees its credentials; yt-dlp
    // and the ffmpeg it may run read it there).
    QProcessEnvironment childEnvironment() const;

    // --- the proxy -----------------------------------------------------------
    // What lanes made from now on go through (the window's settings change it
    // at run time); as NetworkSettings::proxy.
    void setProxy(std::optional<QNetworkProxy> proxy);
    // The proxy a request for url goes through (NoProxy: none).
    QNetworkProxy proxyFor(const QUrl &url) const;
    // The cause of a request for url that ended with error when that error
    // is the proxy's: it names the proxy, never its credentials. Empty for
    // any other error.
    QString proxyCause(QNetworkReply::NetworkError error, const QUrl &url) const;
    // " (through the proxy http://HOST:PORT)" when a request for url goes
    // through one, for a cause that may be the proxy's as much as the
    // server's (a silence); else empty.
    QString throughProxy(const QUrl &url) const;

    // --- a proxy reached over TLS (https://) ---------------------------------
    // Such a proxy is reached through a loopback bridge of this context
    // (ProxyBridges), which lives as long as the context. The file of
    // certificate authorities trusted for it besides the system's, for
    // lanes made from now on (empty: the system's alone).
    void setProxyAuthorities(const QString &path);
    // Whether the bridge for url's TLS proxy could not reach it at its
    // latest try (refused, not found, its certificate not trusted): no
    // retry mends that soon.
    bool proxyUnreachable(const QUrl &url) const;

private:
    std::function<QNetworkProxy(const QNetworkProxy &)> bridgeRoute() const;
    QProcessEnvironment bridged(QProcessEnvironment environment) const;
    QString tlsProxyCause(QNetworkReply::NetworkError error, const QNetworkProxy &proxy) const;

    NetworkSettings settings_;
    std::shared_ptr<RateLimiter> limiter_;
    std::shared_ptr<HostBudget> budget_;
    std::shared_ptr<LanePool> pool_;
    std::shared_ptr<ProxyBridges> bridges_; // the only owner: lanes hold it weakly
    NetworkContext *previous_;
};
