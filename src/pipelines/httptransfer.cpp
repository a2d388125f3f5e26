#include "httptransfer.h"

#include "errors.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {
// How often a transfer looks at the cancel flag while no data moves.
constexpr int kCancelPollMs = 100;
} // namespace

HttpTransfer::HttpTransfer(Reporter &reporter) : reporter_(reporter) {}

qint64 HttpTransfer::AnnouncedLength(const QByteArray &contentLength) {
    bool ok = false;
    const qint64 length = contentLength.split(',').last().trimmed().toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}

void HttpTransfer::HttpWork(qint64 received, qint64 total, bool chunked) {
    if (chunked || total <= 0)
        return;
    const int percent = int((100 * received) / total);
    reporter_.setStatus(QStringLiteral("STATUS: ") + QString::number(reporter_.position()) +
                        reporter_.job().Status2);
    reporter_.setPosition(percent);
}

void HttpTransfer::Get(const QString &url, const QString &target) {
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw JobError("only http and https addresses are downloaded: " + url.toStdString());

    const QString partName = target + QStringLiteral(".part");
    QFile part(partName);
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw JobError("cannot write " + partName.toStdString());

    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(address);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(stallTimeoutMs_);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // A bounded buffer keeps memory flat: Qt otherwise reads ahead of us without limit.
    reply->setReadBufferSize(1 << 20);
    QEventLoop loop;
    QString failure;
    bool cancelled = false;

    auto stop = [&](bool byCancel, const QString &why) {
        if (cancelled || !failure.isEmpty())
            return;
        cancelled = byCancel;
        failure = why;
        reply->abort();
        loop.quit();
    };
    auto checkCancel = [&] {
        if (reporter_.job().FCancel)
            stop(true, QStringLiteral("cancelled"));
    };

    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray data = reply->readAll();
        if (part.write(data) != data.size())
            stop(false, QStringLiteral("cannot write ") + partName + QStringLiteral(": ") +
                            part.errorString());
    });
    QObject::connect(
        reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
            checkCancel();
            if (cancelled)
                return;
            reporter_.transferProgress(received, total);
            // Qt reports a final total even for a body of unknown length;
            // the progress rule goes by the response's own headers.
            const bool chunked =
                reply->rawHeader("Transfer-Encoding").toLower().contains("chunked");
            HttpWork(received, AnnouncedLength(reply->rawHeader("Content-Length")), chunked);
        });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer cancelPoll;
    QObject::connect(&cancelPoll, &QTimer::timeout, &loop, checkCancel);
    cancelPoll.start(kCancelPollMs);

    checkCancel();
    if (!reply->isFinished() && failure.isEmpty())
        loop.exec();
    cancelPoll.stop();

    if (failure.isEmpty()) {
        part.write(reply->readAll());
        if (reply->error() != QNetworkReply::NoError)
            failure = reply->errorString();
        else if (const qint64 length = AnnouncedLength(reply->rawHeader("Content-Length"));
                 length >= 0 && part.size() != length)
            failure = QStringLiteral("the body's size differs from its announced length");
        else if (!part.flush())
            failure = part.errorString();
    }
    part.close();
    reply.reset();

    if (!failure.isEmpty()) {
        QFile::remove(partName);
        if (cancelled)
            throw CancelAbort();
        throw JobError("transfer of " + url.toStdString() + " failed: " + failure.toStdString());
    }
    QFile::remove(target);
    if (!QFile::rename(partName, target)) {
        QFile::remove(partName);
        throw JobError("cannot rename " + partName.toStdString());
    }
}
