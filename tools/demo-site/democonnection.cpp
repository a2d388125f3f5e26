#include "democonnection.h"
#include "demosite.h"

#include <QTimer>
#include <sys/socket.h>

namespace {

constexpr qint64 MaxHeaderBytes = 64 * 1024;
constexpr qint64 ChunkBytes = 64 * 1024;
constexpr qint64 SocketBacklog = 256 * 1024;

QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

DemoConnection::DemoConnection(QTcpSocket *socket, DemoSite *site)
    : QObject(site), socket_(socket), site_(site) {
    socket_->setParent(this);
    connect(socket_, &QTcpSocket::readyRead, this, &DemoConnection::readRequest);
    connect(socket_, &QTcpSocket::bytesWritten, this, &DemoConnection::pump);
    connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    readRequest();
}

void DemoConnection::readRequest() {
    if (requestSeen_) {
        socket_->readAll(); // a GET body or a pipelined request: not served
        return;
    }
    buffer_ += socket_->readAll();
    qsizetype end = buffer_.indexOf("\r\n\r\n");
    if (end < 0)
        end = buffer_.indexOf("\n\n");
    if (end < 0) {
        if (buffer_.size() > MaxHeaderBytes)
            fail(431);
        return;
    }
    requestSeen_ = true;
    const QByteArray requestLine = buffer_.left(buffer_.indexOf('\n')).trimmed();
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() != 3 || !parts[1].startsWith('/') || !parts[2].startsWith("HTTP/1.")) {
        fail(400);
        return;
    }
    method_ = parts[0];
    target_ = parts[1];
    buffer_.clear();
    if (!site_)
        return;
    emit site_->requestReceived(method_, target_);
    head_ = method_ == "HEAD";
    const qsizetype q = target_.indexOf('?');
    faults_ =
        Faults::fromQuery(QUrlQuery(q < 0 ? QString() : QString::fromUtf8(target_.mid(q + 1))));
    answer_ = site_->answer(method_, target_, faults_);
    const int delay = site_->delayMs() + faults_.delayMs;
    QTimer::singleShot(delay, this, &DemoConnection::respond);
}

void DemoConnection::respond() {
    const qint64 size = answer_.body ? answer_.body->size() : 0;
    QByteArray header =
        "HTTP/1.1 " + QByteArray::number(answer_.status) + ' ' + reason(answer_.status) + "\r\n";
    header += "Server: tavrix-demo-site\r\nConnection: close\r\n";
    header += "Content-Type: " + answer_.contentType + "\r\n";
    for (const auto &[name, value] : answer_.headers)
        header += name + ": " + value + "\r\n";
    if (faults_.chunked && !head_)
        header += "Transfer-Encoding: chunked\r\n";
    else if (!faults_.noLength)
        header += "Content-Length: " + QByteArray::number(size) + "\r\n";
    header += "\r\n";
    socket_->write(header);
    if (head_ || !answer_.body) {
        bodyDone_ = true;
        socket_->disconnectFromHost();
        return;
    }
    cut_ = faults_.cutOff(size);
    clock_.start();
    pump();
}

void DemoConnection::pump() {
    pumpScheduled_ = false;
    if (bodyDone_ || !answer_.body || !clock_.isValid() ||
        socket_->state() != QAbstractSocket::ConnectedState)
        return;
    while (sent_ < cut_ && socket_->bytesToWrite() < SocketBacklog) {
        qint64 n = qMin(ChunkBytes, cut_ - sent_);
        if (faults_.rate > 0) {
            // A 50 ms head start, then the budget grows with the clock.
            const qint64 allowed = faults_.rate * (clock_.elapsed() + 50) / 1000;
            n = qMin(n, allowed - sent_);
            if (n <= 0) {
                if (!pumpScheduled_) {
                    pumpScheduled_ = true;
                    QTimer::singleShot(20, this, &DemoConnection::pump);
                }
                return;
            }
        }
        const QByteArray chunk = answer_.body->read(n);
        if (chunk.isEmpty()) {
            cut_ = sent_; // the file shrank or failed: end here
            break;
        }
        if (faults_.chunked)
            socket_->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
        else
            socket_->write(chunk);
        sent_ += chunk.size();
    }
    if (sent_ >= cut_)
        finishBody();
}

void DemoConnection::finishBody() {
    bodyDone_ = true;
    if (faults_.stall)
        return; // keep the connection open and silent until the client gives up
    if (faults_.reset) {
        resetWhenFlushed();
        return;
    }
    if (faults_.chunked && !faults_.truncate)
        socket_->write("0\r\n\r\n");
    socket_->disconnectFromHost();
}

// Lets what was written reach the client, then closes with a reset (SO_LINGER
// 0) instead of an orderly shutdown.
void DemoConnection::resetWhenFlushed() {
    if (socket_->bytesToWrite() > 0) {
        socket_->flush();
        QTimer::singleShot(20, this, &DemoConnection::resetWhenFlushed);
        return;
    }
    QTimer::singleShot(100, this, [this] {
        const linger hard{1, 0};
        ::setsockopt(int(socket_->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        socket_->abort();
        deleteLater();
    });
}

void DemoConnection::fail(int status) {
    requestSeen_ = true;
    bodyDone_ = true;
    socket_->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
                   "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    socket_->disconnectFromHost();
}
