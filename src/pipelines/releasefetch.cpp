/*
 * Downloads one http or https address into memory and reports either the whole body or a cause in
 * words. start() sends the request, the reply's signals feed onMetaData(), onReadyRead() and
 * onFinished(), and a single-shot timer bounds the total time. Early ends go through stop(), which
 * silences and aborts the reply. They meet the normal end in end(), where ended_ lets just the
 * first outcome through and finished() is emitted from the event loop.
 */
#include "pipelines/releasefetch.h"

#include "pageanalysis/netrequest.h"
#include "pageanalysis/networkcontext.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

// Rounds up to whole seconds: 30000 gives "30 s", 1500 gives "2 s".
QString Seconds(int ms) {
    return QString::number((ms + 999) / 1000) + QStringLiteral(" s");
}

} // namespace

ReleaseFetch::ReleaseFetch(QUrl url, Limits limits, QObject *parent)
    : QObject(parent), url_(std::move(url)), limits_(limits) {
    total_.setSingleShot(true);
    connect(&total_, &QTimer::timeout, this, [this] {
        stop(QStringLiteral("it did not arrive within ") + Seconds(limits_.totalMs));
    });
}

ReleaseFetch::~ReleaseFetch() {
    if (reply_) {
        // abort() emits finished() at once, so the signals are cut first; otherwise onFinished()
        // would run on an object being destroyed.
        reply_->disconnect(this);
        reply_->abort();
    }
}

void ReleaseFetch::start() {
    const QString scheme = url_.scheme().toLower();
    if (!url_.isValid() || url_.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        QTimer::singleShot(0, this,
                           [this] { end({}, QStringLiteral("the address is not http or https")); });
        return;
    }
    manager_ = NetworkContext::current().lane();
    // The reply belongs to the manager's network stack and must go first. The members are declared
    // in that order, so reply_ is destroyed before manager_.
    reply_.reset(manager_->get(PageRequest(url_, RequestKind::Update, limits_.silenceMs)));
    connect(reply_.get(), &QNetworkReply::metaDataChanged, this, &ReleaseFetch::onMetaData);
    connect(reply_.get(), &QNetworkReply::readyRead, this, &ReleaseFetch::onReadyRead);
    connect(reply_.get(), &QNetworkReply::finished, this, &ReleaseFetch::onFinished);
    total_.start(limits_.totalMs);
}

void ReleaseFetch::cancel() {
    stop(QStringLiteral("cancelled"));
}

void ReleaseFetch::onMetaData() {
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    // An announced length over the limit ends the fetch before the body is read; a body without
    // one is bounded in onReadyRead().
    if (length.isValid() && length.toLongLong() > limits_.maxBytes)
        stop(QStringLiteral("it is larger than ") + SizeText(limits_.maxBytes));
}

void ReleaseFetch::onReadyRead() {
    body_ += reply_->readAll();
    if (body_.size() > limits_.maxBytes)
        stop(QStringLiteral("it is larger than ") + SizeText(limits_.maxBytes));
}

void ReleaseFetch::onFinished() {
    if (ended_)
        return;
    QNetworkReply &reply = *reply_;
    // A reply that was aborted is closed, and reading from it would only give a Qt warning.
    if (reply.isOpen())
        body_ += reply.readAll();
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    status_ = status;
    // A missing header reads as 0, which skips the comparison for a broken connection below. With
    // 1000 declared and 600 received, the cause says 600 of 1000 bytes.
    const qint64 declared = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong();
    QString failure;
    // The order decides the wording: Qt also sets an error for a status such as 404, so the status
    // is tested before the general error text. The fetch's own aborts never get here, because
    // stop() disconnects first; a cancelled error is therefore read as the silence limit.
    if (body_.size() > limits_.maxBytes)
        failure = QStringLiteral("it is larger than ") + SizeText(limits_.maxBytes);
    else if (reply.error() == QNetworkReply::OperationCanceledError ||
             reply.error() == QNetworkReply::TimeoutError)
        failure = QStringLiteral("the server sent nothing for ") + Seconds(limits_.silenceMs);
    else if (status != 0 && (status < 200 || status > 299))
        failure = QStringLiteral("the server answered HTTP %1").arg(status);
    else if (reply.error() != QNetworkReply::NoError)
        failure = reply.errorString();
    else if (declared > 0 && body_.size() < declared)
        failure = QStringLiteral("the connection broke after %1 of %2 bytes")
                      .arg(body_.size())
                      .arg(declared);
    // The body is moved out of body_ first, because end() takes a reference and clears body_
    // before it copies the argument into its lambda.
    end(failure.isEmpty() ? std::exchange(body_, {}) : QByteArray(), failure);
}

void ReleaseFetch::stop(const QString &cause) {
    if (ended_ || !reply_)
        return;
    reply_->disconnect(this);
    reply_->abort();
    end({}, cause);
}

void ReleaseFetch::end(const QByteArray &body, const QString &cause) {
    if (std::exchange(ended_, true))
        return;
    total_.stop();
    body_.clear();
    // Queued, so the receiver may delete this fetch from its slot.
    QTimer::singleShot(0, this, [this, body, cause] { emit finished(body, cause); });
}
