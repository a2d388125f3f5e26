// One answer of the server: is it the body asked for, where do its bytes go,
// and what does its end mean.
#include "pipelines/responsecheck.h"
#include "pipelines/retrypolicy.h"
#include "pipelines/transferconnection.h"
#include "pipelines/transferjob.h"

#include <QDateTime>
#include <QNetworkReply>

namespace {
int statusOf(const QNetworkReply &reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}
} // namespace

void TransferJob::learnLength(qint64 length) {
    length_ = length;
    lengthDeclared_ = true;
    plan_.setLength(length);
    QString error;
    if (!part_->reserve(length, &error))
        finish(JobResult::Status::Failed, error);
}

bool TransferJob::acceptFirst(TransferConnection *c, qint64 length) {
    const QNetworkReply &reply = *c->reply;
    headKnown_ = true;
    validator_ = ResponseValidator(reply);
    // The progress rule goes by the first answer's own headers, as it always has.
    showProgress_ = !reply.rawHeader("Content-Length").isEmpty() &&
                    !reply.rawHeader("Transfer-Encoding").toLower().contains("chunked");
    if (length >= 0)
        learnLength(length);
    if (ended_)
        return false;
    const bool ranges =
        statusOf(reply) == 206 || reply.rawHeader("Accept-Ranges").toLower().contains("bytes");
    if (ranges && length >= options_.parallelFrom && options_.connections > 1)
        startParallel();
    return true;
}

bool TransferJob::checkHead(TransferConnection *c) {
    if (c->headChecked)
        return c->usable;
    c->headChecked = true;
    c->usable = false;
    const QNetworkReply &reply = *c->reply;
    const int status = statusOf(reply);
    const QByteArray validator = ResponseValidator(reply);
    const bool sameValidator =
        validator_.isEmpty() || validator.isEmpty() || validator == validator_;

    if (status == 206) {
        const auto range = ParseContentRange(reply.rawHeader("Content-Range"));
        if (!range || range->first != c->offset) {
            startAfresh(c, QStringLiteral("The server sent another range than asked for"));
            return false;
        }
        if (!headKnown_)
            return c->usable = acceptFirst(c, range->total);
        if ((length_ >= 0 && range->total != length_) || !sameValidator) {
            startAfresh(c, QStringLiteral("The file changed on the server"));
            return false;
        }
        if (length_ < 0)
            learnLength(range->total); // the first answer had no length; this one says it
        return c->usable = !ended_;
    }
    if (status == 200) {
        const qint64 length = DeclaredLength(reply);
        if (!headKnown_ && c->offset == 0)
            return c->usable = acceptFirst(c, length);
        const bool same = sameValidator && length == length_;
        if (c->offset == 0 && same)
            return c->usable = true; // the whole body serves the first segment as well
        if (same && !validator.isEmpty() && activeConnections() > 1 && !c->delivered) {
            retryLater(c, Fault{true, QStringLiteral("The server ignored the range")});
            return false;
        }
        startAfresh(c, same ? QStringLiteral("The server ignored the range")
                            : QStringLiteral("The file changed on the server"));
        return false;
    }
    if (status == 416) {
        const auto range = ParseContentRange(reply.rawHeader("Content-Range"));
        const qint64 total = range ? range->total : -1;
        if (headKnown_ && total == c->offset && (length_ < 0 || length_ == total)) {
            // Asked for the bytes after the last one: the body was complete.
            if (length_ < 0)
                learnLength(total);
            if (!ended_) {
                c->stop();
                findWork(c);
            }
            return false;
        }
        startAfresh(c, QStringLiteral("The server refused the range"));
        return false;
    }
    return false; // an error status: judged when the answer has ended
}

void TransferJob::readData(TransferConnection *c) {
    if (!checkHead(c))
        return;
    QNetworkReply *reply = c->reply;
    qint64 wrote = 0;
    while (reply->bytesAvailable() > 0) {
        SegmentPlan::Segment &s = plan_.at(c->segment);
        const qint64 room =
            s.end < 0 ? buffer_.size() : qMin<qint64>(buffer_.size(), s.remaining());
        if (room <= 0)
            break;
        const qint64 n = reply->read(buffer_.data(), room);
        if (n <= 0)
            break;
        QString error;
        if (!part_->writeAt(buffer_.constData(), n, s.next, &error)) {
            finish(JobResult::Status::Failed, error);
            return;
        }
        s.next += n;
        wrote += n;
    }
    if (wrote > 0)
        advanced(c, wrote);
    if (!ended_ && c->reply == reply && plan_.at(c->segment).done()) {
        c->stop();
        findWork(c);
    }
}

void TransferJob::advanced(TransferConnection *c, qint64 bytes) {
    filled_ += bytes;
    c->delivered = true;
    if (filled_ > highWater_) {
        highWater_ = filled_;
        c->failures = 0;
        sinceProgress_.restart();
    }
    emit progress(filled_, showProgress_ ? length_ : -1);
    if (ramping_ && !ended_)
        measure();
}

void TransferJob::replyEnded(TransferConnection *c) {
    QNetworkReply *reply = c->reply;
    if (checkHead(c))
        readData(c); // what came before the end still counts
    if (ended_ || c->reply != reply)
        return; // judged already: a restart, a completed segment
    c->reply = nullptr;
    reply->deleteLater();

    const int status = statusOf(*reply);
    Fault fault;
    if (status >= 400) {
        fault = StatusFault(
            status, reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(),
            reply->rawHeader("Retry-After"), QDateTime::currentDateTimeUtc(),
            options_.maxRetryAfterMs);
    } else if (reply->error() != QNetworkReply::NoError) {
        // We abort only replies we have forgotten: a cancellation seen here is the silence limit.
        fault = NetworkFault(reply->error(), reply->errorString(), true, options_.stallTimeoutMs);
    } else {
        SegmentPlan::Segment &s = plan_.at(c->segment);
        if (s.end < 0) {
            // No length was declared: the answer's end is the body's end.
            length_ = s.next;
            plan_.setLength(s.next);
            findWork(c);
            return;
        }
        if (s.done()) {
            findWork(c);
            return;
        }
        // Qt reports a connection reset in mid-body now as an error, now as an end.
        fault = Fault{true, QStringLiteral("Connection lost")};
    }
    if (fault.transient) {
        retryLater(c, fault);
        return;
    }
    if (activeConnections() > 1 && !c->delivered) {
        retryLater(c, fault); // an extra connection refused: the others go on
        return;
    }
    if (status >= 400)
        refusedStatus_ = status;
    finish(JobResult::Status::Failed, fault.cause);
}
