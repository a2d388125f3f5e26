#pragma once

#include "pageanalysis/ratelimiter.h"

#include <QByteArray>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QStringList>

#include <memory>
#include <optional>

class QNetworkAccessManager;

// What a request is for. Each kind has its own user agent unless the
// context names one for all.
enum class RequestKind {
    Page,     // the watch page
    Probe,    // the reachability test of a stream address
    Transfer, // a stream or a picture, by the transfer
    Update,   // the update file at start-up
};

// What every request of a thread shares. The defaults are the program's
// behaviour without any setting: each kind's own agent, Qt's application
// proxy (the system's), each fetch's own time-outs, no rate limit. No cookie is shared: the page
// analysis sends none, and a lane keeps only what its own answers set.
struct NetworkSettings {
    QByteArray userAgent;               // empty: each kind sends its own
    std::optional<QNetworkProxy> proxy; // none: the application proxy
    // A request that names no time-out of its own (the transfer's, the
    // update check's) ends after this long without a byte; 0: never. The
    // page fetch and the probe keep their own.
    int silenceMs = 0;
    // Spans every transfer of the process: give every thread's context the
    // same one. None: the process's own, unlimited unless told otherwise.
    std::shared_ptr<RateLimiter> rateLimiter;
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

    // The agent a request of kind sends.
    QByteArray agent(RequestKind kind) const;

    // --- what a child that fetches by itself (yt-dlp) is told ---------------
    // The same network for yt-dlp's download: its --limit-rate, the share of
    // the process's limit it holds (keep it while yt-dlp runs).
    QStringList ytdlpArguments(const RateLimiter::Share &share) const;

private:
    NetworkSettings settings_;
    std::shared_ptr<RateLimiter> limiter_;
    NetworkContext *previous_;
};
