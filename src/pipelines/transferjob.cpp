#include "pipelines/transferjob.h"

#include "pipelines/retrypolicy.h"
#include "pipelines/transferconnection.h"

#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>

namespace {
constexpr int kMaxRedirects = 15;
// One read from a reply at a time; the reply itself holds at most kReplyBuffer.
constexpr qsizetype kReadChunk = 256 * 1024;
constexpr qint64 kReplyBuffer = 1 << 20;

QString amount(qint64 bytes) {
    if (bytes < 1000000)
        return QString::number(double(bytes) / 1e3, 'f', 1) + QStringLiteral(" kB");
    return QString::number(double(bytes) / 1e6, 'f', 1) + QStringLiteral(" MB");
}
} // namespace

TransferJob::TransferJob(QString url, QString target, TransferOptions options, QObject *parent)
    : QObject(parent), url_(std::move(url)), target_(std::move(target)), options_(options) {
    buffer_.resize(kReadChunk);
}

TransferJob::~TransferJob() {
    ended_ = true;
    for (TransferConnection *c : std::as_const(connections_))
        c->stop();
}

void TransferJob::start() {
    const QUrl address(url_);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        failSoon(QStringLiteral("only http and https addresses are downloaded: ") + url_);
        return;
    }
    QString error;
    part_ = PartFile::create(target_ + QStringLiteral(".part"), &error);
    if (!part_) {
        failSoon(error);
        return;
    }
    plan_.reset(-1);
    sinceProgress_.start();
    TransferConnection *c = addConnection();
    c->segment = 0;
    plan_.at(0).owner = c->id;
    send(c);
}

void TransferJob::cancel() {
    finish(JobResult::Status::Cancelled);
}

void TransferJob::failSoon(const QString &error) {
    // After start() has returned, so that the caller sees one way of ending.
    QTimer::singleShot(0, this, [this, error] { finish(JobResult::Status::Failed, error); });
}

void TransferJob::finish(JobResult::Status status, const QString &error) {
    if (ended_)
        return;
    ended_ = true;
    for (TransferConnection *c : std::as_const(connections_))
        c->stop();
    JobResult result;
    result.status = status;
    if (status == JobResult::Status::Done)
        result.path = target_;
    else
        part_.reset(); // nothing of a failed or cancelled transfer stays
    result.error = error;
    emit finished(result);
}

TransferConnection *TransferJob::addConnection() {
    auto *c = new TransferConnection(nextId_++, this);
    connect(&c->backoff, &QTimer::timeout, c, [this, c] { send(c); });
    connections_.append(c);
    return c;
}

void TransferJob::retire(TransferConnection *c) {
    c->stop();
    plan_.release(c->id);
    connections_.removeOne(c);
    added_.removeOne(c);
    c->deleteLater();
}

int TransferJob::activeConnections() const {
    return int(connections_.size());
}

void TransferJob::send(TransferConnection *c) {
    const SegmentPlan::Segment &s = plan_.at(c->segment);
    if (s.done()) {
        findWork(c); // taken over by others meanwhile
        return;
    }
    QNetworkRequest request{QUrl(url_)};
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(options_.stallTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Ranges count the bytes as sent: a body Qt decompressed would not add up.
    request.setRawHeader("Accept-Encoding", "identity");
    QByteArray range = "bytes=" + QByteArray::number(s.next) + '-';
    if (s.end >= 0)
        range += QByteArray::number(s.end - 1);
    request.setRawHeader("Range", range);
    if (headKnown_ && !validator_.isEmpty())
        request.setRawHeader("If-Range", validator_);
    const auto headers = options_.headersFor ? options_.headersFor(QUrl(url_))
                                             : QList<QPair<QByteArray, QByteArray>>();
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    if (!headers.isEmpty())
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::UserVerifiedRedirectPolicy);

    c->offset = s.next;
    c->headChecked = false;
    QNetworkReply *reply = c->manager.get(request);
    // A bounded buffer keeps memory flat: Qt otherwise reads ahead of us without limit.
    reply->setReadBufferSize(kReplyBuffer);
    c->reply = reply;
    connect(reply, &QNetworkReply::readyRead, c, [this, c, reply] {
        if (reply == c->reply)
            readData(c);
    });
    connect(reply, &QNetworkReply::finished, c, [this, c, reply] {
        if (reply == c->reply)
            replyEnded(c);
    });
    if (!headers.isEmpty())
        connect(reply, &QNetworkReply::redirected, c, [this, reply, headers](const QUrl &to) {
            if (options_.headersFor(to) == headers)
                emit reply->redirectAllowed();
            else
                failSoon(QStringLiteral("the server sent the stream on to another host (") +
                         to.host() + QStringLiteral("), which must not receive its headers"));
        });
}

void TransferJob::findWork(TransferConnection *c) {
    plan_.release(c->id);
    if (plan_.complete()) {
        complete();
        return;
    }
    if (activeConnections() > allowed_) {
        retire(c);
        return;
    }
    int next = plan_.unowned();
    if (next < 0 && parallel_)
        next = plan_.split(options_.smallestPiece);
    if (next < 0) {
        retire(c); // the others finish what is left
        return;
    }
    plan_.at(next).owner = c->id;
    c->segment = next;
    send(c);
}

void TransferJob::complete() {
    if (filled_ == 0) {
        finish(JobResult::Status::Failed, QStringLiteral("the server sent an empty body"));
        return;
    }
    if (filled_ != length_ || part_->size() != length_) {
        finish(JobResult::Status::Failed, QStringLiteral("the file is incomplete: ") +
                                              QString::number(filled_) + QStringLiteral(" of ") +
                                              QString::number(length_) + QStringLiteral(" bytes"));
        return;
    }
    QString error;
    if (!part_->commit(target_, &error)) {
        finish(JobResult::Status::Failed, error);
        return;
    }
    finish(JobResult::Status::Done);
}

QString TransferJob::where(qint64 bytes) const {
    if (length_ > 0)
        return QString::number(100 * bytes / length_) + QLatin1Char('%');
    return amount(bytes);
}

void TransferJob::startAfresh(TransferConnection *c, const QString &why) {
    const QString at = where(filled_);
    const QList<TransferConnection *> others = connections_;
    for (TransferConnection *other : others)
        if (other != c)
            retire(other);
    c->stop();
    // Never splice two versions: everything written so far goes.
    QString error;
    if (!part_->clear(&error)) {
        finish(JobResult::Status::Failed, error);
        return;
    }
    filled_ = 0;
    headKnown_ = false;
    length_ = -1;
    lengthDeclared_ = false;
    showProgress_ = false;
    validator_.clear();
    parallel_ = false;
    ramping_ = false;
    allowed_ = 1;
    added_.clear();
    plan_.reset(-1);
    plan_.at(0).owner = c->id;
    c->segment = 0;
    emit progress(0, -1);
    retryLater(c, Fault{true, why + QStringLiteral(" (the body starts again)")}, at);
}

void TransferJob::retryLater(TransferConnection *c, const Fault &fault, const QString &at) {
    c->stop();
    if (activeConnections() > 1 && !c->delivered) {
        // A server that refuses extra connections: go on with those that work.
        emit retrying(QStringLiteral("Connection %1: %2; going on with %3 connection(s)")
                          .arg(c->id + 1)
                          .arg(fault.cause)
                          .arg(activeConnections() - 1));
        ramping_ = false;
        retire(c);
        allowed_ = activeConnections();
        return;
    }
    ++c->failures;
    if (c->failures >= options_.failuresInARow) {
        finish(JobResult::Status::Failed, fault.cause + QStringLiteral(" (") +
                                              QString::number(c->failures) +
                                              QStringLiteral(" failures in a row)"));
        return;
    }
    const int delay =
        fault.retryAfterMs >= 0
            ? fault.retryAfterMs
            : BackoffMs(c->failures, options_, QRandomGenerator::global()->generateDouble());
    if (sinceProgress_.elapsed() + delay > options_.noProgressLimitMs) {
        finish(JobResult::Status::Failed, fault.cause + QStringLiteral(" (no progress for ") +
                                              SecondsText(sinceProgress_.elapsed()) +
                                              QLatin1Char(')'));
        return;
    }
    const qint64 from = plan_.at(c->segment).next;
    QString line = fault.cause + QStringLiteral(" at ") + (at.isEmpty() ? where(filled_) : at) +
                   QStringLiteral(": retrying from ") + amount(from) + QStringLiteral(" in ") +
                   SecondsText(delay) + QStringLiteral(" (attempt ") +
                   QString::number(c->failures + 1) + QLatin1Char(')');
    if (activeConnections() > 1)
        line += QStringLiteral(" on connection ") + QString::number(c->id + 1);
    emit retrying(line);
    c->backoff.start(delay);
}
