#include "pageanalysis/netrequest.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <memory>

QNetworkRequest PageRequest(const QUrl &url, const QByteArray &agent, int timeoutMs) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, agent);
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("Pragma", "no-cache");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    return request;
}

QString SizeText(qint64 bytes) {
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" bytes");
    const bool mebi = bytes >= 1024 * 1024;
    const double value = double(bytes) / (mebi ? 1024.0 * 1024.0 : 1024.0);
    return QString::number(value, 'g', 4) +
           (mebi ? QStringLiteral(" MiB") : QStringLiteral(" KiB"));
}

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

} // namespace

QByteArray FetchBody(const QUrl &url, const FetchLimits &limits, const CancelSignal *cancel,
                     QString *why) {
    QString failure;
    const auto result = [&](QByteArray body) {
        if (why)
            *why = failure;
        return failure.isEmpty() ? body : QByteArray();
    };
    if (cancel && cancel->fired()) {
        failure = QStringLiteral("cancelled");
        return result({});
    }
    const qint64 left = limits.deadline.remainingTime();
    if (left == 0) {
        failure = QStringLiteral("no time was left for it");
        return result({});
    }
    const int totalMs = left < 0 ? limits.totalMs : int(qMin<qint64>(limits.totalMs, left));

    QNetworkAccessManager manager;
    const std::unique_ptr<QNetworkReply> reply(
        manager.get(PageRequest(url, QByteArrayLiteral("Mozila/5.0"), limits.silenceMs)));
    // Qt reads ahead of us without limit otherwise.
    reply->setReadBufferSize(1 << 20);
    QByteArray body;
    QEventLoop loop;
    const auto stop = [&](const QString &cause) {
        if (!failure.isEmpty())
            return;
        failure = cause;
        reply->abort();
        loop.quit();
    };
    const QString tooLarge = QStringLiteral("the page is larger than ") + SizeText(limits.maxBytes);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits.maxBytes)
            stop(tooLarge);
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        body += reply->readAll();
        if (body.size() > limits.maxBytes)
            stop(tooLarge);
    });
    if (cancel)
        QObject::connect(cancel, &CancelSignal::cancelled, &loop,
                         [&] { stop(QStringLiteral("cancelled")); });
    QTimer total;
    total.setSingleShot(true);
    QObject::connect(&total, &QTimer::timeout, &loop, [&] {
        stop(QStringLiteral("the page did not arrive within ") + Seconds(totalMs));
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    total.start(totalMs);
    if (!reply->isFinished() && failure.isEmpty())
        loop.exec();
    total.stop();
    if (!failure.isEmpty())
        return result({});

    if (reply->isOpen()) // an aborted reply is closed, and reading it only warns
        body += reply->readAll();
    if (body.size() > limits.maxBytes) {
        failure = tooLarge;
    } else if (reply->error() == QNetworkReply::OperationCanceledError ||
               reply->error() == QNetworkReply::TimeoutError) {
        // Not ours: the transfer time-out fired.
        failure = QStringLiteral("the server sent nothing for ") + Seconds(limits.silenceMs);
    } else if (reply->error() != QNetworkReply::NoError && !AnsweredByTheServer(*reply)) {
        failure = reply->errorString();
    } else if (const qint64 declared = DeclaredPlainLength(*reply); body.size() < declared) {
        // Qt can end a reply cut by a reset as if it were complete.
        failure = QStringLiteral("the connection broke after ") + QString::number(body.size()) +
                  QStringLiteral(" of ") + QString::number(declared) + QStringLiteral(" bytes");
    }
    return result(body);
}
