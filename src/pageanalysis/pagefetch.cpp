#include "pageanalysis/pagefetch.h"

#include "core/canceltoken.h"
#include "pageanalysis/networkcontext.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

// The body length the answer declares, when the body arrives as sent (no
// content coding Qt undoes); -1 otherwise.
qint64 DeclaredPlainLength(const QNetworkReply &reply) {
    if (!reply.rawHeader("Content-Encoding").isEmpty())
        return -1;
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}

// Errors that stand for an HTTP error status (400 is Qt's "invalid
// operation"): the answer's body is the page we were given.
bool AnsweredByTheServer(const QNetworkReply &reply) {
    const int error = reply.error();
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() &&
           ((error >= QNetworkReply::ContentAccessDenied &&
             error <= QNetworkReply::UnknownContentError) ||
            error == QNetworkReply::ProtocolInvalidOperationError ||
            (error >= QNetworkReply::InternalServerError &&
             error <= QNetworkReply::UnknownServerError));
}

QString Seconds(int ms) {
    return QString::number((ms + 999) / 1000) + QStringLiteral(" s");
}

// True for a Content-Type of audio, video or a streaming playlist.
bool IsMediaType(const QByteArray &contentType) {
    const QByteArray type = contentType.split(';').constFirst().trimmed().toLower();
    return type.startsWith("video/") || type.startsWith("audio/") ||
           type == "application/vnd.apple.mpegurl" || type == "application/x-mpegurl" ||
           type == "application/dash+xml";
}

} // namespace

PageFetch::PageFetch(const QUrl &url, const FetchLimits &limits, const CancelToken *cancel,
                     QObject *parent)
    : QObject(parent), url_(url), limits_(limits), cancel_(cancel) {
    total_.setSingleShot(true);
    connect(&total_, &QTimer::timeout, this, [this] {
        stop(QStringLiteral("the page did not arrive within ") + Seconds(totalMs_));
    });
}

PageFetch::~PageFetch() {
    if (reply_) // deleting a running reply aborts it; nothing of it must reach us then
        reply_->disconnect(this);
}

void PageFetch::start() {
    const auto failLater = [this](const QString &cause, bool cancelled) {
        QTimer::singleShot(0, this, [this, cause, cancelled] { end({{}, cause, cancelled}); });
    };
    if (cancel_ && cancel_->isCancelled())
        return failLater(QStringLiteral("cancelled"), true);
    const qint64 left = limits_.deadline.remainingTime();
    if (left == 0)
        return failLater(QStringLiteral("no time was left for it"), false);
    totalMs_ = left < 0 ? limits_.totalMs : int(qMin<qint64>(limits_.totalMs, left));

    manager_ = NetworkContext::current().lane();
    reply_.reset(manager_->get(PageRequest(url_, RequestKind::Page, limits_.silenceMs)));
    // Qt reads ahead of us without limit otherwise.
    reply_->setReadBufferSize(1 << 20);
    connect(reply_.get(), &QNetworkReply::metaDataChanged, this, &PageFetch::onMetaData);
    connect(reply_.get(), &QNetworkReply::readyRead, this, &PageFetch::onReadyRead);
    connect(reply_.get(), &QNetworkReply::finished, this, &PageFetch::onFinished);
    if (cancel_)
        connect(cancel_, &CancelToken::cancelled, this,
                [this] { stop(QStringLiteral("cancelled"), true); });
    total_.start(totalMs_);
}

void PageFetch::onMetaData() {
    // A direct media address can be gigabytes: it is yt-dlp's to read, and
    // reading it here as a page would only fetch it twice.
    const QByteArray type = reply_->rawHeader("Content-Type").trimmed().toLower();
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 200 && status < 300 && IsMediaType(type)) {
        mediaType_ = type.split(';').constFirst().trimmed();
        return stop(QStringLiteral("the address serves media (") + QString::fromLatin1(type) +
                        QStringLiteral("), not a page"),
                    false, true);
    }
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > limits_.maxBytes)
        stop(QStringLiteral("the page is larger than ") + SizeText(limits_.maxBytes));
}

void PageFetch::onReadyRead() {
    body_ += reply_->readAll();
    if (body_.size() > limits_.maxBytes)
        stop(QStringLiteral("the page is larger than ") + SizeText(limits_.maxBytes));
}

void PageFetch::stop(const QString &cause, bool cancelled, bool media) {
    if (ended_)
        return;
    reply_->disconnect(this);
    if (!reply_->isFinished())
        reply_->abort();
    end({{}, cause, cancelled, media, media ? mediaType_ : QByteArray()});
}

void PageFetch::onFinished() {
    if (ended_)
        return;
    QNetworkReply &reply = *reply_;
    if (reply.isOpen()) // a reply that failed is closed, and reading it only warns
        body_ += reply.readAll();
    QString failure;
    if (body_.size() > limits_.maxBytes) {
        failure = QStringLiteral("the page is larger than ") + SizeText(limits_.maxBytes);
    } else if (reply.error() == QNetworkReply::OperationCanceledError ||
               reply.error() == QNetworkReply::TimeoutError) {
        // Not ours: the transfer time-out fired.
        failure = QStringLiteral("the server sent nothing for ") + Seconds(limits_.silenceMs) +
                  NetworkContext::current().throughProxy(url_);
    } else if (const QString proxy = NetworkContext::current().proxyCause(reply.error(), url_);
               !proxy.isEmpty()) {
        failure = proxy;
    } else if (reply.error() != QNetworkReply::NoError && !AnsweredByTheServer(reply)) {
        failure = reply.errorString();
    } else if (const qint64 declared = DeclaredPlainLength(reply); body_.size() < declared) {
        // Qt can end a reply cut by a reset as if it were complete.
        failure = QStringLiteral("the connection broke after ") + QString::number(body_.size()) +
                  QStringLiteral(" of ") + QString::number(declared) + QStringLiteral(" bytes");
    }
    end(failure.isEmpty() ? PageFetchResult{std::exchange(body_, {}), {}, false}
                          : PageFetchResult{{}, failure, false});
}

void PageFetch::end(PageFetchResult result) {
    if (ended_)
        return;
    ended_ = true;
    total_.stop();
    body_.clear();
    emit finished(result);
}
