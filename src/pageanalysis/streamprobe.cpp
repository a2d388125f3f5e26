#include "pageanalysis/streamprobe.h"
#include "core/canceltoken.h"
#include "pageanalysis/netrequest.h"
#include "pageanalysis/networkcontext.h"
#include "pageanalysis/pagetest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

// A reply that already met an error is ending by itself: aborting it then
// makes Qt report the error a second time (with a warning on stderr).
void AbortIfRunning(QNetworkReply *reply) {
    if (!reply->isFinished() && reply->error() == QNetworkReply::NoError)
        reply->abort();
}

} // namespace

StreamProbe::StreamProbe(int parallel, int timeoutMs, const CancelToken *cancel, QObject *parent)
    : QObject(parent), parallel_(qMax(1, parallel)), timeoutMs_(timeoutMs) {
    if (cancel) {
        connect(cancel, &CancelToken::cancelled, this, &StreamProbe::cancelAll);
        cancelled_ = cancel->isCancelled();
    }
}

StreamProbe::~StreamProbe() {
    // Deleting a running reply aborts it; its end must not reach us then.
    for (QNetworkReply *reply : std::as_const(inFlight_)) {
        reply->disconnect(this);
        delete reply;
    }
}

QUrl StreamProbe::TestAddress(const QByteArray &address) {
    const QByteArray lower = address.toLower();
    const QByteArray full = lower.contains("http://") || lower.contains("https://")
                                ? address
                                : QByteArrayLiteral("http://") + address;
    return FetchAddress(SplitUrl(full));
}

void StreamProbe::start(const QByteArrayList &addresses) {
    urls_.clear();
    for (const QByteArray &a : addresses)
        urls_.append(TestAddress(a));
    answers_ = QList<bool>(urls_.size(), false);
    decided_ = QList<bool>(urls_.size(), false);
    next_ = 0;
    const qsizetype lanes = qMin<qsizetype>(parallel_, urls_.size());
    while (qsizetype(lanes_.size()) < lanes)
        lanes_.push_back(NetworkContext::current().lane());
    starting_ = true;
    for (qsizetype i = 0; i < lanes; ++i)
        startNext(lanes_[size_t(i)].get());
    starting_ = false;
    if (inFlight_.isEmpty()) // nothing to ask: the answers are all known now
        QTimer::singleShot(0, this, &StreamProbe::end);
}

void StreamProbe::end() {
    if (ended_)
        return;
    ended_ = true;
    emit finished(answers_);
}

void StreamProbe::startNext(QNetworkAccessManager *manager) {
    if (cancelled_ || deadline_.hasExpired())
        next_ = urls_.size(); // what has not started counts as not answered
    while (next_ < urls_.size() && urls_[next_].isEmpty())
        ++next_; // not http or https: false without a request
    if (next_ >= urls_.size()) {
        if (inFlight_.isEmpty() && !starting_)
            end();
        return;
    }
    const qsizetype index = next_++;
    QNetworkReply *reply = manager->get(PageRequest(urls_[index], RequestKind::Probe, timeoutMs_));
    inFlight_.append(reply);
    // However slowly the answer trickles, the test ends in time; an abort
    // ends it as not answered unless its status was already known.
    const qint64 left = deadline_.remainingTime();
    QTimer::singleShot(left < 0 ? testLimitMs_ : int(qMin<qint64>(testLimitMs_, left)), reply,
                       [reply] { AbortIfRunning(reply); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [=, this] { decide(reply, index); });
    connect(reply, &QNetworkReply::finished, this, [=, this] {
        // Ended by a time-out or cancel before its final status was known: a
        // redirect's status seen on the way is not the answer.
        if (reply->error() == QNetworkReply::OperationCanceledError)
            decided_[index] = true;
        decide(reply, index);
        inFlight_.removeOne(reply);
        reply->deleteLater();
        startNext(manager);
    });
}

void StreamProbe::decide(QNetworkReply *reply, qsizetype index) {
    if (decided_[index])
        return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    // A redirect that is being followed is not the answer yet; one that is not
    // followed (a less safe target, too many) ends the reply with its status.
    const int code = status.toInt();
    const bool redirect = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
    if (redirect && !reply->isFinished() && reply->hasRawHeader("Location"))
        return;
    answers_[index] = code == 200 || code == 302;
    decided_[index] = true;
    // The status is all we wanted: never read the body. An error status
    // ends the reply by itself, and Qt may already have queued its report:
    // aborting it then makes Qt report an error twice (and warn).
    if (!reply->isFinished() && code < 400)
        QMetaObject::invokeMethod(
            reply, [reply] { AbortIfRunning(reply); }, Qt::QueuedConnection);
}

void StreamProbe::cancelAll() {
    // Nothing more starts; what runs ends now and counts as not answered.
    cancelled_ = true;
    for (QNetworkReply *reply : QList<QNetworkReply *>(inFlight_))
        reply->abort();
}
