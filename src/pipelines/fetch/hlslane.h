#pragma once

#include "core/quality.h"
#include "pageanalysis/hlsplaylist.h"
#include "pipelines/retrypolicy.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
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

// One kept-alive connection of an HLS download: a lane of the thread's
// network context whose manager keeps its HTTP/1.1 connection from one
// request to the next, so a playlist of many small segments costs one
// connection, not one each. One request at a time, its body into memory
// (bounded), through the process's rate limiter, with a silence bound; a
// byte range must come back as that range. Ends each request with one call
// of its callback, never inside get().
class HlsLane : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const HlsAnswer &)>;

    HlsLane(int stallTimeoutMs, int maxRetryAfterMs, QObject *parent);
    ~HlsLane() override;

    void get(const QUrl &url, const HlsRange &range, const HeaderList &headers, qint64 limit,
             Done done);
    // Ends the request under way without calling back.
    void stop();
    bool busy() const { return reply_ != nullptr; }

private:
    void read();
    void end();
    void answer(const HlsAnswer &result);
    HlsAnswer judge();

    const int stallTimeoutMs_;
    const int maxRetryAfterMs_;
    const std::unique_ptr<QNetworkAccessManager> manager_;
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
