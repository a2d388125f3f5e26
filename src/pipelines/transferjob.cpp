#include "pipelines/transferjob.h"

#include "core/origin.h"
#include "core/userinfo.h"
#include "pageanalysis/networkcontext.h"
#include "pageanalysis/ratelimiter.h"
#include "pipelines/partrecord.h"
#include "pipelines/retrypolicy.h"
#include "pipelines/transferconnection.h"

#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>

namespace {
constexpr int kMaxRedirects = 15;
// One read from a reply at a time; the reply itself holds at most kReplyBuffer.
constexpr qsizetype kReadChunk = 256 * 1024;
constexpr qint64 kReplyBuffer = 1 << 20;
constexpr qint64 kLimitedReplyBuffer = 16 * 1024;

// What only the origin that was asked may see.
bool isCredential(const QByteArray &name) {
    const QByteArray lower = name.toLower();
    return lower == "cookie" || lower == "authorization" || lower == "proxy-authorization";
}
} // namespace

TransferJob::TransferJob(QString url, QString target, TransferOptions options, QObject *parent)
    : QObject(parent), url_(std::move(url)), target_(std::move(target)), options_(options) {
    buffer_.resize(kReadChunk);
}

TransferJob::~TransferJob() {
    record_.wait();
    if (!ended_)
        savePartial();
    ended_ = true;
    for (TransferConnection *c : std::as_const(connections_))
        c->stop();
}

void TransferJob::start() {
    const QUrl address(url_);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        failSoon(CauseKind::Server,
                 QStringLiteral("only http and https addresses are downloaded: ") + url_);
        return;
    }
    if (options_.leavePartial) {
        recordPath_ = RecordPath(target_);
        connect(&recordTimer_, &QTimer::timeout, this, [this] {
            if (unrecorded_ > 0)
                recordInBackground();
        });
        recordTimer_.start(options_.recordEveryMs);
        if (continueEarlier() == Earlier::Complete)
            return;
    }
    if (!part_) {
        forgetRecord();
        QString error;
        part_ = PartFile::create(target_ + QStringLiteral(".part"), &error);
        if (!part_) {
            failSoon(CauseKind::Local, error);
            return;
        }
        plan_.reset(-1);
    }
    sinceProgress_.start();
    // Granted from the event loop: every byte may be there already, and the
    // end comes after start() has returned.
    addConnection([this](TransferConnection *c) {
        if (resumed_) {
            findWork(c);
            return;
        }
        c->segment = 0;
        plan_.at(0).owner = c->id;
        send(c);
    });
}

void TransferJob::cancel() {
    finish(JobResult::Status::Cancelled);
}

void TransferJob::failSoon(CauseKind kind, const QString &error) {
    // After start() has returned, so that the caller sees one way of ending.
    QTimer::singleShot(0, this, [this, kind, error] { fail(kind, error); });
}

void TransferJob::finish(JobResult::Status status) {
    end(status, {},
        status == JobResult::Status::Cancelled ? CauseKind::Cancelled : CauseKind::None);
}

void TransferJob::fail(CauseKind kind, const QString &error) {
    end(JobResult::Status::Failed, error, kind);
}

void TransferJob::end(JobResult::Status status, const QString &error, CauseKind kind) {
    if (ended_)
        return;
    ended_ = true;
    recordTimer_.stop();
    // Kept before the connections stop: what they received is kept with it.
    const bool kept = status != JobResult::Status::Done && savePartial();
    for (TransferConnection *c : std::as_const(connections_)) {
        c->stop();
        c->lane.release(); // for the downloads that wait for the host
    }
    JobResult result;
    result.status = status;
    if (status == JobResult::Status::Done)
        result.path = target_;
    else if (!kept)
        part_.reset(); // nothing of a failed or cancelled transfer stays
    result.cause = error;
    result.kind = kind;
    emit finished(result);
}

TransferConnection *TransferJob::addConnection(std::function<void(TransferConnection *)> ready) {
    auto *c = new TransferConnection(nextId_++, this);
    connect(&c->backoff, &QTimer::timeout, c, [this, c] { send(c); });
    c->silence.setInterval(qBound(10, options_.stallTimeoutMs / 4, 1000));
    connect(&c->silence, &QTimer::timeout, c, [this, c] {
        if (c->reply && c->tick(options_.stallTimeoutMs))
            retryLater(c, Fault{true, StallText(options_.stallTimeoutMs) +
                                          NetworkContext::current().throughProxy(c->address)});
    });
    connections_.append(c);
    // Waiting for a slot is no silence and no fault of the server: no clock
    // of the transfer runs for a connection until it has one.
    const QUrl url(url_);
    NetworkContext &network = NetworkContext::current();
    c->queued = network.hostBudget().available(HostBudget::HostOf(url)) == 0;
    slotWaited_ = slotWaited_ || c->queued;
    c->wait = network.hostLane(url, c, [this, c, ready = std::move(ready)](HostLane lane) {
        if (ended_)
            return; // the slot goes back
        if (c->queued) {
            slotWaited_ = true;
            // A transfer that had no connection while it waited made no
            // progress it could have made: its bound starts now.
            const bool alone =
                std::none_of(connections_.begin(), connections_.end(),
                             [c](const TransferConnection *o) { return o != c && o->lane.held(); });
            if (alone)
                sinceProgress_.restart();
        }
        c->lane = std::move(lane);
        ready(c);
    });
    return c;
}

int TransferJob::waitingConnections() const {
    return int(std::count_if(connections_.begin(), connections_.end(),
                             [](const TransferConnection *c) { return !c->lane.held(); }));
}

void TransferJob::retire(TransferConnection *c) {
    c->stop();
    c->lane.release();
    plan_.release(c->id);
    connections_.removeOne(c);
    c->deleteLater();
}

int TransferJob::activeConnections() const {
    return int(connections_.size());
}

int TransferJob::failureLimit() const {
    // Connections that fail together (one reset of the line) fail once each.
    return options_.failuresInARow + activeConnections() - 1;
}

void TransferJob::send(TransferConnection *c) {
    const SegmentPlan::Segment &s = plan_.at(c->segment);
    if (s.done()) {
        findWork(c); // taken over by others meanwhile
        return;
    }
    c->address = QUrl(url_);
    c->hops = 0;
    // Without a validator a resumed answer proves its version by repeating
    // bytes already on disk; a server that refused ranges repeats them all.
    c->offset = noRange_ ? 0 : s.next;
    if (c->offset > 0 && validator_.isEmpty())
        c->offset -= qMin(c->offset, options_.overlap);
    request(c);
}

void TransferJob::request(TransferConnection *c) {
    const SegmentPlan::Segment &s = plan_.at(c->segment);
    QNetworkRequest request{c->address};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    NetworkContext::current().prepare(request, RequestKind::Transfer);
    // Ranges count the bytes as sent: a body Qt decompressed would not add up.
    request.setRawHeader("Accept-Encoding", "identity");
    if (!noRange_) {
        QByteArray range = "bytes=" + QByteArray::number(c->offset) + '-';
        qint64 end = s.end;
        if (options_.requestBytes > 0 && (end < 0 || end - c->offset > options_.requestBytes)) {
            end = c->offset + options_.requestBytes;
            if (end <= s.next) // the bytes repeated for the overlap check fill it
                end = s.next + options_.requestBytes;
            if (s.end >= 0)
                end = qMin(end, s.end);
        }
        if (end >= 0)
            range += QByteArray::number(end - 1);
        request.setRawHeader("Range", range);
        if (headKnown_ && !validator_.isEmpty())
            request.setRawHeader("If-Range", validator_);
    }
    if (options_.headersFor) {
        const QUrl origin(url_);
        auto headers = options_.headersFor(c->address);
        if (headers.isEmpty() && !SameOrigin(c->address, origin)) {
            // Sent on elsewhere (a CDN): what the origin asked for goes along,
            // its credentials do not.
            headers = options_.headersFor(origin);
            headers.removeIf([](const auto &header) { return isCredential(header.first); });
        }
        // A Referer names a page, never its credentials: it may go to any host.
        for (const auto &[name, value] : std::as_const(headers))
            request.setRawHeader(name, name.compare("referer", Qt::CaseInsensitive) == 0
                                           ? WithoutUserInfo(value)
                                           : value);
    }

    c->pos = c->offset;
    c->decoder.reset();
    c->decoded.clear();
    c->decodedRead = 0;
    c->answerEnd = -1;
    c->added = 0;
    c->headChecked = false;
    Q_ASSERT(c->lane.held());
    QNetworkReply *reply = c->lane.manager()->get(request);
    // A bounded buffer keeps memory flat: Qt otherwise reads ahead of us
    // without limit. Under a rate limit it holds an eighth of a second of
    // the rate, so that the line, not only the disk, keeps to the limit.
    const qint64 rate = NetworkContext::current().rateLimiter().bytesPerSecond();
    reply->setReadBufferSize(rate > 0 ? qBound<qint64>(kLimitedReplyBuffer, rate / 8, kReplyBuffer)
                                      : kReplyBuffer);
    c->reply = reply;
    c->heard();
    c->silence.start();
    connect(reply, &QNetworkReply::readyRead, c, [this, c, reply] {
        c->heard();
        if (reply == c->reply)
            readData(c);
    });
    connect(reply, &QNetworkReply::finished, c, [this, c, reply] {
        if (reply == c->reply)
            replyEnded(c);
    });
}

void TransferJob::followRedirect(TransferConnection *c) {
    const QUrl to =
        c->address.resolved(QUrl::fromEncoded(c->reply->rawHeader("Location").trimmed()));
    const QString scheme = to.scheme().toLower();
    c->stop();
    if (!to.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        fail(CauseKind::Server,
             QStringLiteral("the server sent the stream on to an address that is not http "
                            "or https: ") +
                 to.toDisplayString());
        return;
    }
    if (++c->hops > kMaxRedirects) {
        fail(CauseKind::Server, QStringLiteral("more than %1 redirects").arg(kMaxRedirects));
        return;
    }
    c->address = to;
    request(c);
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
    if (next < 0 && isParallel())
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
        fail(CauseKind::Server, QStringLiteral("the server sent an empty body"));
        return;
    }
    if (filled_ != length_ || part_->size() != length_) {
        fail(CauseKind::Server, QStringLiteral("the file is incomplete: ") +
                                    QString::number(filled_) + QStringLiteral(" of ") +
                                    QString::number(length_) + QStringLiteral(" bytes"));
        return;
    }
    // A kept download says it is complete before it takes its name: a kill
    // in between still leaves a download the next attempt need not repeat.
    if (options_.leavePartial)
        saveRecord(true);
    QString error;
    if (!part_->commit(target_, &error)) {
        fail(CauseKind::Local, error);
        return;
    }
    finish(JobResult::Status::Done);
}

QString TransferJob::where(qint64 bytes) const {
    if (length_ > 0)
        return QString::number(100 * bytes / length_) + QLatin1Char('%');
    return AmountText(bytes);
}

bool TransferJob::withinBudget() {
    const qint64 body = qMax(length_, highWater_);
    if (received_ <= options_.bodyMultiple * body + options_.spareBytes)
        return true;
    fail(lastCause_.isEmpty() ? CauseKind::Server : lastKind_,
         (lastCause_.isEmpty() ? QStringLiteral("The server repeated itself") : lastCause_) +
             QStringLiteral(" (") + AmountText(received_) + QStringLiteral(" received for ") +
             AmountText(body) + QLatin1Char(')'));
    return false;
}

void TransferJob::changed(TransferConnection *c) {
    // A restart counts as a failure: the budget may end here as well.
    if (++changes_ > options_.changesAllowed || failures_ + 1 >= failureLimit()) {
        fail(CauseKind::Server,
             QStringLiteral("the file changed on the server while it was downloaded"));
        return;
    }
    startAfresh(c, QStringLiteral("The file changed on the server"));
}

void TransferJob::startAfresh(TransferConnection *c, const QString &why) {
    const QString at = where(filled_);
    const QList<TransferConnection *> others = connections_;
    for (TransferConnection *other : others)
        if (other != c)
            retire(other);
    c->stop();
    // Never splice two versions: everything written so far goes, and first
    // the record that lists it.
    forgetRecord();
    QString error;
    if (!part_->clear(&error)) {
        fail(CauseKind::Local, error);
        return;
    }
    filled_ = 0;
    unrecorded_ = 0;
    resumed_ = false;
    headKnown_ = false;
    length_ = -1;
    lengthDeclared_ = false;
    showProgress_ = false;
    validator_.clear();
    identity_ = {};
    single_ = true;
    allowed_ = 1;
    plan_.reset(-1);
    plan_.at(0).owner = c->id;
    c->segment = 0;
    emit progress(0, -1);
    // Another version is no fault of the network: no back-off, the budget
    // of changes and failures bounds how often.
    lastCause_ = why;
    lastKind_ = CauseKind::Server;
    ++failures_;
    emit retrying(why + QStringLiteral(" at ") + at +
                  QStringLiteral(": the body starts again from byte 0 (attempt ") +
                  QString::number(failures_ + 1) + QLatin1Char(')'));
    c->backoff.start(0);
}

void TransferJob::fallBack(TransferConnection *c, const QString &why) {
    single_ = true;
    allowed_ = 1;
    // The connection writing at the prefix keeps its answer; others' bytes past it come again.
    const qint64 prefix = plan_.prefix();
    TransferConnection *keeper = c;
    for (TransferConnection *other : std::as_const(connections_))
        if (other != c && other->reply && other->headChecked && other->usable &&
            other->segment >= 0 && plan_.at(other->segment).next == prefix)
            keeper = other;
    const QList<TransferConnection *> all = connections_;
    for (TransferConnection *other : all)
        if (other != keeper)
            retire(other);
    keeper->segment = plan_.collapse(keeper->id);
    filled_ = prefix;
    emit retrying(why + QStringLiteral("; going on with one connection from ") + where(prefix));
    if (keeper == c) {
        c->stop();
        send(c);
    }
}

void TransferJob::rangeRefused(TransferConnection *c, const QString &why) {
    lastCause_ = why;
    lastKind_ = CauseKind::Server;
    if (isParallel() && c->beyond) {
        refusedBeyond(c, why);
        return;
    }
    if (isParallel()) {
        fallBack(c, why);
        return;
    }
    c->stop();
    ++failures_;
    if (noRange_ || failures_ >= options_.failuresInARow) {
        fail(CauseKind::Server, why);
        return;
    }
    noRange_ = true;
    // Answers from byte 0 repeat what is on disk: only the bytes that lie
    // unbroken from 0 can be compared, the rest comes anew.
    c->segment = plan_.collapse(c->id);
    filled_ = plan_.prefix();
    emit retrying(why + QStringLiteral(" at ") + where(filled_) +
                  QStringLiteral(": going on without ranges, from byte 0"));
    send(c);
}

void TransferJob::retryLater(TransferConnection *c, const Fault &fault, const QString &at) {
    c->stop();
    lastCause_ = fault.cause;
    lastKind_ = fault.kind;
    ++failures_;
    if (failures_ >= failureLimit()) {
        fail(fault.kind, fault.cause + QStringLiteral(" (") + QString::number(failures_) +
                             QStringLiteral(" failures in a row)"));
        return;
    }
    const int delay =
        fault.retryAfterMs >= 0
            ? fault.retryAfterMs
            : BackoffMs(++idleFailures_, options_, QRandomGenerator::global()->generateDouble());
    if (sinceProgress_.elapsed() + delay > options_.noProgressLimitMs) {
        fail(fault.kind, fault.cause + QStringLiteral(" (no progress for ") +
                             SecondsText(sinceProgress_.elapsed()) + QLatin1Char(')'));
        return;
    }
    const qint64 from = plan_.at(c->segment).next;
    QString line = fault.cause + QStringLiteral(" at ") + (at.isEmpty() ? where(filled_) : at) +
                   QStringLiteral(": retrying from ") + AmountText(from) + QStringLiteral(" in ") +
                   SecondsText(delay) + QStringLiteral(" (attempt ") +
                   QString::number(failures_ + 1) + QLatin1Char(')');
    if (activeConnections() > 1)
        line += QStringLiteral(" on connection ") + QString::number(c->id + 1);
    emit retrying(line);
    c->backoff.start(delay);
}
