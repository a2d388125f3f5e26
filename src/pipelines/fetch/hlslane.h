#pragma once

#include "core/quality.h"
#include "pageanalysis/hlsplaylist.h"
#include "pageanalysis/hostlane.h"
#include "pipelines/retrypolicy.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkReply;

// What one GET of an HLS download brought: the body, or the fault that ended it.
struct HlsAnswer {
    bool ok = false;
    QByteArray body;
    Fault fault;    // when not ok
    int status = 0; // the HTTP status, 0 when none came
};

// One kept-alive connection of an HLS download: each request takes a slot
// of its host's budget (HostBudget) before it goes and gives it back when
// its answer has come, so that idle lanes hold none; the manager goes back
// to the thread's pool with it and the next request to that origin takes it
// again, keeping its HTTP/1.1 connection, so a playlist of many small
// segments costs one connection, not one each. One request at a time, its
// body into memory (bounded), through the process's rate limiter, with a
// silence bound that runs only once the request has gone; a byte range must
// come back as that range. Ends each request with one call of its callback,
// never inside get().
class HlsLane : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const HlsAnswer &)>;

    HlsLane(int stallTimeoutMs, int maxRetryAfterMs, QObject *parent);
    ~HlsLane() override;

    void get(const QUrl &url, const HlsRange &range, const HeaderList &headers, qint64 limit,
             Done done);
    // Ends the request under way (or its wait for a slot) without calling back.
    void stop();

private:
    void send(const QNetworkRequest &request);
    void read();
    void end();
    void answer(const HlsAnswer &result);
    HlsAnswer judge();

    const int stallTimeoutMs_;
    const int maxRetryAfterMs_;
    HostBudget::Wait wait_; // for a slot, until it is granted
    HostLane lane_;         // while a request is under way
    QPointer<QNetworkReply> reply_;
    HlsRange range_;
    qint64 limit_ = 0;
    Done done_;
    QByteArray body_;
    bool replyEnded_ = false;
    QTimer silence_;
    QElapsedTimer sinceHeard_;
    QTimer readAgain_; // the rate limit held the body back
};
