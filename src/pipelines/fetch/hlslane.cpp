#include "pipelines/fetch/hlslane.h"

#include "core/userinfo.h"
#include "pageanalysis/networkcontext.h"
#include "pageanalysis/ratelimiter.h"
#include "pipelines/responsecheck.h"

#include <QDateTime>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
constexpr qint64 kReadChunk = 256 * 1024;
constexpr int kMaxRedirects = 15;
} // namespace

HlsLane::HlsLane(int stallTimeoutMs, int maxRetryAfterMs, QObject *parent)
    : QObject(parent), stallTimeoutMs_(stallTimeoutMs), maxRetryAfterMs_(maxRetryAfterMs) {
    silence_.setInterval(qBound(10, stallTimeoutMs_ / 4, 1000));
    connect(&silence_, &QTimer::timeout, this, [this] {
        if (reply_ && sinceHeard_.elapsed() >= stallTimeoutMs_)
            answer({false, {}, Fault{true, StallText(stallTimeoutMs_)}, 0});
    });
    readAgain_.setSingleShot(true);
    connect(&readAgain_, &QTimer::timeout, this, &HlsLane::read);
}

HlsLane::~HlsLane() {
    stop();
}

void HlsLane::get(const QUrl &url, const HlsRange &range, const HeaderList &headers, qint64 limit,
                  Done done) {
    stop();
    QNetworkRequest request{url};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    NetworkContext::current().prepare(request, RequestKind::Transfer);
    // The range counts the bytes as sent.
    request.setRawHeader("Accept-Encoding", "identity");
    if (range.length > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(range.offset) + '-' +
                                          QByteArray::number(range.offset + range.length - 1));
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, name.compare("referer", Qt::CaseInsensitive) == 0
                                       ? WithoutUserInfo(value)
                                       : value);
    range_ = range;
    limit_ = limit;
    done_ = std::move(done);
    body_.clear();
    replyEnded_ = false;
    wait_ = NetworkContext::current().hostLane(url, this, [this, request](HostLane lane) {
        lane_ = std::move(lane);
        send(request);
    });
}

void HlsLane::send(const QNetworkRequest &request) {
    QNetworkReply *reply = lane_.manager()->get(request);
    // Bounded, so the rate limit holds the connection back rather than memory.
    reply->setReadBufferSize(kReadChunk);
    reply_ = reply;
    sinceHeard_.start();
    silence_.start();
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        sinceHeard_.start();
        if (reply == reply_)
            read();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply != reply_)
            return;
        replyEnded_ = true;
        read();
    });
}

void HlsLane::stop() {
    silence_.stop();
    readAgain_.stop();
    wait_ = {};
    if (QNetworkReply *ending = reply_) {
        reply_ = nullptr;
        ending->abort();
        ending->deleteLater();
    }
    // The manager, its connection kept alive, goes back for the next request.
    lane_.release();
}

void HlsLane::read() {
    QNetworkReply *reply = reply_;
    if (!reply)
        return;
    // An error status's body is not wanted, but read away: the bounded
    // buffer would hold the reply's end back.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 || reply->error() != QNetworkReply::NoError) {
        reply->readAll();
        if (replyEnded_)
            end();
        return;
    }
    RateLimiter &limiter = NetworkContext::current().rateLimiter();
    while (reply->bytesAvailable() > 0) {
        const qint64 granted = limiter.take(qMin(reply->bytesAvailable(), kReadChunk));
        if (granted == 0) {
            readAgain_.start(limiter.retryMs());
            return;
        }
        const QByteArray chunk = reply->read(granted);
        // Held back by the rate limit is not silence of the server.
        sinceHeard_.start();
        if (chunk.size() < granted)
            limiter.giveBack(granted - chunk.size());
        body_ += chunk;
        if (body_.size() > limit_) {
            answer({false,
                    {},
                    Fault{false,
                          QStringLiteral("the answer is larger than %1").arg(AmountText(limit_)),
                          -1, CauseKind::Server},
                    status});
            return;
        }
    }
    if (replyEnded_)
        end();
}

void HlsLane::end() {
    answer(judge());
}

HlsAnswer HlsLane::judge() {
    QNetworkReply &reply = *reply_;
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400)
        return {
            false,
            {},
            StatusFault(
                status,
                reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toLatin1(),
                reply.rawHeader("Retry-After"), QDateTime::currentDateTimeUtc(), maxRetryAfterMs_),
            status};
    if (reply.error() != QNetworkReply::NoError)
        return {false, {}, NetworkFault(reply.error(), reply.errorString()), status};
    const QString scheme = reply.url().scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {false,
                {},
                Fault{false,
                      QStringLiteral("the server sent the download on to an address that "
                                     "is not http or https"),
                      -1, CauseKind::Server},
                status};
    if (!BodyCoding(reply).isEmpty())
        return {false,
                {},
                Fault{false,
                      QStringLiteral("the server coded a segment as ") +
                          QString::fromLatin1(BodyCoding(reply).left(20)),
                      -1, CauseKind::Server},
                status};
    const bool chunked = reply.rawHeader("Transfer-Encoding").toLower().contains("chunked");
    const qint64 announced = chunked ? -1 : AnnouncedLength(reply.rawHeader("Content-Length"));
    if (announced >= 0 && body_.size() != announced)
        return {false,
                {},
                Fault{true, QStringLiteral("the answer ended after %1 of %2 bytes")
                                .arg(body_.size())
                                .arg(announced)},
                status};
    QByteArray body = body_;
    if (range_.length > 0) {
        if (status == 206) {
            const auto got = ParseContentRange(reply.rawHeader("Content-Range"));
            if (!got || got->first != range_.offset ||
                got->last != range_.offset + range_.length - 1 || body.size() != range_.length)
                return {false,
                        {},
                        Fault{false,
                              QStringLiteral("the server sent another byte range than "
                                             "the playlist names"),
                              -1, CauseKind::Server},
                        status};
        } else {
            // A server that ignores Range sends the whole resource.
            if (body.size() < range_.offset + range_.length)
                return {false,
                        {},
                        Fault{false,
                              QStringLiteral("the resource is shorter than the byte range "
                                             "the playlist names"),
                              -1, CauseKind::Server},
                        status};
            body = body.mid(range_.offset, range_.length);
        }
    }
    if (body.isEmpty())
        return {false,
                {},
                Fault{true, QStringLiteral("the server sent an empty body"), -1, CauseKind::Server},
                status};
    return {true, body, {}, status};
}

void HlsLane::answer(const HlsAnswer &result) {
    stop();
    body_.clear();
    // From the event loop: the caller may start the next request from it.
    Done done = std::move(done_);
    done_ = nullptr;
    if (done)
        QMetaObject::invokeMethod(
            this, [done, result] { done(result); }, Qt::QueuedConnection);
}
