// One answer of the server: is it the body asked for, where do its bytes go,
// and what does its end mean.
#include "pageanalysis/networkcontext.h"
#include "pageanalysis/ratelimiter.h"
#include "pipelines/responsecheck.h"
#include "pipelines/retrypolicy.h"
#include "pipelines/transferconnection.h"
#include "pipelines/transferjob.h"

#include <QDateTime>
#include <QNetworkReply>
#include <QTimer>

#include <cstring>

namespace {
int statusOf(const QNetworkReply &reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
} // namespace

void TransferJob::learnLength(qint64 length) {
    length_ = length;
    lengthDeclared_ = true;
    plan_.setLength(length);
    QString error;
    if (!part_->reserve(length, &error))
        fail(CauseKind::Local, error);
}

bool TransferJob::acceptFirst(TransferConnection *c, qint64 length) {
    const QNetworkReply &reply = *c->reply;
    headKnown_ = true;
    validator_ = ResponseValidator(reply);
    identity_ = IdentityOf(reply);
    // The progress rule goes by the first answer's own headers, as it always has.
    showProgress_ = !reply.rawHeader("Content-Length").isEmpty() &&
                    !reply.rawHeader("Transfer-Encoding").toLower().contains("chunked");
    if (length >= 0)
        learnLength(length);
    if (ended_)
        return false;
    const bool ranges =
        statusOf(reply) == 206 || reply.rawHeader("Accept-Ranges").toLower().contains("bytes");
    // Parallel pieces are joined only where If-Range guards each of them.
    if (ranges && !validator_.isEmpty() && !single_ && length >= options_.parallelFrom &&
        options_.connections > 1)
        startParallel();
    return true;
}

bool TransferJob::checkHead(TransferConnection *c) {
    if (c->headChecked)
        return c->usable;
    c->headChecked = true;
    c->usable = false;
    const int status = statusOf(*c->reply);
    if (isRedirect(status) && !c->reply->rawHeader("Location").isEmpty()) {
        followRedirect(c);
        return false;
    }
    if (status == 416) {
        const auto range = ParseContentRange(c->reply->rawHeader("Content-Range"));
        const qint64 total = range ? range->total : -1;
        if (!headKnown_ && c->offset == 0 && total == 0) {
            fail(CauseKind::Server, QStringLiteral("the server sent an empty body"));
            return false;
        }
        const SegmentPlan::Segment &s = plan_.at(c->segment);
        if (headKnown_ && c->offset == s.next && (total < 0 || total == c->offset) &&
            (length_ < 0 || length_ == c->offset)) {
            // Asked for the bytes after the last one: the body was complete.
            if (length_ < 0)
                learnLength(c->offset);
            if (!ended_) {
                c->stop();
                findWork(c);
            }
            return false;
        }
        rangeRefused(c, QStringLiteral("The server refused the range"));
        return false;
    }
    if (status != 200 && status != 206)
        return false; // an error status: judged when the answer has ended
    return c->usable = checkBody(c, status);
}

bool TransferJob::decodeGzip(TransferConnection *c, const QByteArray &coding, int status) {
    // Ranges of coded bytes cannot be joined with others: only a whole body
    // from byte 0, on the only connection, is decoded.
    if ((coding != "gzip" && coding != "x-gzip") || status != 200 || isParallel()) {
        fail(CauseKind::Server, QStringLiteral("the server sent the file compressed (") +
                                    QString::fromLatin1(coding) +
                                    QStringLiteral(") although it was asked to send it as it is"));
        return false;
    }
    c->decoder = std::make_unique<GzipDecoder>();
    if (!noRange_)
        emit retrying(QStringLiteral("The server sends the file compressed (gzip) although it was "
                                     "asked to send it as it is: it is decoded as it comes, on "
                                     "one connection"));
    // Its Content-Length counts coded bytes; a retry asks for the whole
    // body again and compares what it repeats.
    single_ = true;
    allowed_ = 1;
    noRange_ = true;
    if (headKnown_) {
        c->segment = plan_.collapse(c->id);
        filled_ = plan_.prefix();
    }
    return true;
}

bool TransferJob::checkBody(TransferConnection *c, int status) {
    const QNetworkReply &reply = *c->reply;
    const QByteArray coding = BodyCoding(reply);
    if (!coding.isEmpty() && !decodeGzip(c, coding, status))
        return false;
    qint64 first = 0;
    qint64 total = -1;
    if (status == 206) {
        const auto range = ParseContentRange(reply.rawHeader("Content-Range"));
        if (!range || range->first < 0) {
            rangeRefused(c, QStringLiteral("The server sent a range without saying which"));
            return false;
        }
        first = range->first;
        total = range->total;
        c->answerEnd = range->last + 1;
    } else if (!c->decoder) {
        total = DeclaredLength(reply);
        c->answerEnd = total;
    }
    if (!headKnown_) {
        if (first != 0) {
            rangeRefused(c, QStringLiteral("The server sent another range than asked for"));
            return false;
        }
        c->pos = 0;
        return acceptFirst(c, total);
    }
    if (!IdentityOf(reply).sameVersion(identity_) ||
        (length_ >= 0 && total >= 0 && total != length_)) {
        if (isParallel() && c->offset > 0)
            fallBack(
                c, QStringLiteral("Connection %1 saw another version of the file").arg(c->id + 1));
        else
            changed(c);
        return false;
    }
    if (length_ < 0 && total >= 0) {
        learnLength(total); // the first answer had no length; this one says it
        if (ended_)
            return false;
    }
    // One connection has every byte before its segment (or, continuing an
    // earlier attempt, the bytes it asked to repeat): an answer may start
    // anywhere up to there, and what it repeats is compared.
    const qint64 next = plan_.at(c->segment).next;
    if (isParallel() ? first != c->offset : first > next || !plan_.written(first, next)) {
        rangeRefused(c, first == 0
                            ? QStringLiteral("The server ignored the range")
                            : QStringLiteral("The server sent another range than asked for"));
        return false;
    }
    c->pos = first;
    // Ranges worked for the attempt that kept these bytes and work again:
    // the rest comes over the configured connections.
    if (resumed_ && status == 206 && !parallel_ && !single_ && !validator_.isEmpty() &&
        options_.connections > 1 && length_ - filled_ >= options_.parallelFrom)
        startParallel();
    return !ended_;
}

bool TransferJob::bodyReady(TransferConnection *c) const {
    return c->reply && (c->decodedRead < c->decoded.size() ||
                        (c->reply->bytesAvailable() > 0 && !(c->decoder && c->decoder->ended())));
}

qint64 TransferJob::readBody(TransferConnection *c, char *into, qint64 max) {
    if (!c->decoder)
        return c->reply->read(into, max);
    QString error;
    char coded[64 * 1024];
    while (c->decodedRead == c->decoded.size() && c->reply->bytesAvailable() > 0 &&
           !c->decoder->ended()) {
        c->decoded.clear();
        c->decodedRead = 0;
        const qint64 n = c->reply->read(coded, sizeof coded);
        if (n <= 0)
            break;
        if (!c->decoder->feed(coded, n, &c->decoded, &error)) {
            fail(CauseKind::Server, error);
            return -1;
        }
    }
    const qint64 n = qMin<qint64>(max, c->decoded.size() - c->decodedRead);
    std::memcpy(into, c->decoded.constData() + c->decodedRead, size_t(n));
    c->decodedRead += n;
    return n;
}

bool TransferJob::compareOverlap(TransferConnection *c) {
    const qint64 next = plan_.at(c->segment).next;
    while (c->pos < next && bodyReady(c)) {
        const qint64 n = readBody(c, buffer_.data(), qMin<qint64>(buffer_.size(), next - c->pos));
        if (n <= 0)
            break;
        received_ += n;
        QString error;
        if (!part_->matches(buffer_.constData(), n, c->pos, &error)) {
            if (!error.isEmpty())
                fail(CauseKind::Local, error);
            else
                changed(c);
            return false;
        }
        c->pos += n;
    }
    return !ended_ && withinBudget();
}

void TransferJob::readData(TransferConnection *c) {
    if (!checkHead(c) || !compareOverlap(c))
        return;
    QNetworkReply *reply = c->reply;
    RateLimiter &limiter = NetworkContext::current().rateLimiter();
    qint64 wrote = 0;
    while (bodyReady(c)) {
        SegmentPlan::Segment &s = plan_.at(c->segment);
        if (c->pos < s.next)
            break; // still repeating what is on disk
        const qint64 room =
            s.end < 0 ? buffer_.size() : qMin<qint64>(buffer_.size(), s.remaining());
        if (room <= 0 && !continueInto(c))
            break;
        if (room <= 0)
            continue;
        const qint64 allowed = limiter.take(room);
        if (allowed <= 0) {
            readLater(c);
            break;
        }
        const qint64 n = readBody(c, buffer_.data(), allowed);
        if (n < allowed)
            limiter.giveBack(allowed - qMax<qint64>(0, n));
        if (n <= 0)
            break;
        QString error;
        if (!part_->writeAt(buffer_.constData(), n, s.next, &error)) {
            fail(CauseKind::Local, error);
            return;
        }
        s.next += n;
        c->pos += n;
        c->added += n;
        wrote += n;
        received_ += n;
    }
    if (ended_)
        return;
    if (wrote > 0) {
        advanced(wrote);
        if (!withinBudget())
            return;
    }
    if (!ended_ && c->reply == reply && plan_.at(c->segment).done()) {
        // An answer that ended where it said is let finish, so that its
        // connection stays open for the next request (keep-alive).
        if (c->answerEnd >= 0 && c->pos >= c->answerEnd && !reply->isFinished())
            return; // replyEnded() takes it on
        c->stop();
        findWork(c);
    }
}

void TransferJob::readLater(TransferConnection *c) {
    heldBack_ = true;
    if (c->held)
        return; // a read is due already
    c->held = true;
    // What the reply holds stays there until the budget allows it; the
    // server is not silent meanwhile, only held back by us. An answer that
    // ended meanwhile is judged once its last byte is read.
    QTimer::singleShot(
        NetworkContext::current().rateLimiter().retryMs(), c, [this, c, reply = c->reply] {
            if (ended_ || !reply || reply != c->reply || !c->held)
                return;
            c->held = false;
            c->heard();
            readData(c);
            if (!ended_ && reply && reply == c->reply && !c->held && reply->isFinished())
                replyEnded(c);
        });
}

bool TransferJob::continueInto(TransferConnection *c) {
    const qint64 end = plan_.at(c->segment).end;
    if (c->answerEnd >= 0 && c->answerEnd <= end)
        return false;
    const int next = plan_.untouchedAt(end);
    if (next < 0)
        return false;
    // Its owner has no answer yet (it may never get one): this one runs on.
    const int owner = plan_.at(next).owner;
    TransferConnection *other = nullptr;
    for (TransferConnection *o : std::as_const(connections_))
        if (o->id == owner)
            other = o;
    if (other && other->reply && other->headChecked && other->usable)
        return false;
    plan_.at(next).owner = c->id;
    plan_.at(c->segment).owner = -1;
    c->segment = next;
    if (other) {
        other->stop();
        findWork(other);
    }
    return true;
}

void TransferJob::advanced(qint64 bytes) {
    filled_ += bytes;
    idleFailures_ = 0;
    if (options_.leavePartial &&
        ((unrecorded_ += bytes) >= options_.recordEveryBytes || recordShareDue()))
        recordInBackground();
    if (filled_ > highWater_) {
        highWater_ = filled_;
        failures_ = 0;
        sinceProgress_.restart();
    }
    emit progress(filled_, showProgress_ ? length_ : -1);
}

void TransferJob::replyEnded(TransferConnection *c) {
    QNetworkReply *reply = c->reply;
    if (checkHead(c))
        readData(c); // what came before the end still counts
    if (ended_ || c->reply != reply)
        return; // judged already: a restart, a completed segment
    if (c->held)
        return; // bytes the rate limit holds back are still to come
    c->reply = nullptr;
    reply->deleteLater();

    const int status = statusOf(*reply);
    Fault fault;
    if (status >= 400) {
        fault = StatusFault(
            status, reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(),
            reply->rawHeader("Retry-After"), QDateTime::currentDateTimeUtc(),
            options_.maxRetryAfterMs);
    } else if (const QString proxy =
                   NetworkContext::current().proxyCause(reply->error(), c->address);
               !proxy.isEmpty()) {
        // Said as the proxy's; one that refuses connections does not mend
        // within a back-off.
        fault = NetworkFault(reply->error(), reply->errorString());
        fault.cause = proxy;
        fault.transient = fault.transient &&
                          reply->error() != QNetworkReply::ConnectionRefusedError &&
                          !NetworkContext::current().proxyUnreachable(c->address);
    } else if (reply->error() != QNetworkReply::NoError) {
        fault = NetworkFault(reply->error(), reply->errorString());
    } else if (!c->usable) {
        fault = Fault{false,
                      QStringLiteral("HTTP ") + QString::number(status) +
                          QStringLiteral(" instead of the file"),
                      -1, CauseKind::Server};
    } else {
        SegmentPlan::Segment &s = plan_.at(c->segment);
        if (s.done()) {
            findWork(c);
            return;
        }
        const bool endedAsDeclared = c->answerEnd >= 0 && c->pos >= c->answerEnd;
        if (endedAsDeclared && c->added > 0) {
            // A server that caps each answer: the rest is asked for at once.
            send(c);
            return;
        }
        const bool wholeGzip = c->decoder && c->decoder->ended();
        if (s.end < 0 && (c->decoder ? wholeGzip : c->answerEnd < 0 || endedAsDeclared)) {
            // No length was declared: the answer's end, or one with nothing
            // new, is the body's end. A gzip trailer proves the length.
            lengthDeclared_ = lengthDeclared_ || wholeGzip;
            length_ = s.next;
            plan_.setLength(s.next);
            findWork(c);
            return;
        }
        // Qt reports a connection reset in mid-body now as an error, now as an end.
        fault = endedAsDeclared ? Fault{true, QStringLiteral("The server sent nothing new"), -1,
                                        CauseKind::Server}
                                : Fault{true, QStringLiteral("Connection lost")};
    }
    if (status >= 400 && isParallel() && c->beyond) {
        refusedBeyond(c, fault.cause);
        return;
    }
    if (status >= 400 && isParallel() && c->offset > 0) {
        fallBack(c, QStringLiteral("Connection %1: %2").arg(c->id + 1).arg(fault.cause));
        return;
    }
    if (fault.transient) {
        retryLater(c, fault);
        return;
    }
    if (status >= 400)
        refusedStatus_ = status;
    fail(fault.kind, fault.cause);
}
