/*
 * Serves one HTTP request on a socket and misbehaves on demand. Incoming data is gathered until
 * the header block is complete, then the site supplies an answer and the target's query string
 * supplies the faults. After a delay the answer is narrowed to a range or compressed, and its
 * header is written. The body follows in pieces, driven by the socket's drain signal and, when the
 * rate is limited, by a timer. Two numbers steer the ending: the length promised to the client and
 * the point where sending stops; when the second is smaller, the chosen fault decides how the
 * connection ends.
 */
#include "democonnection.h"
#include "demosite.h"

#include <QTimer>

#include <algorithm>
#include <sys/socket.h>
#include <utility>

namespace {

constexpr qint64 MaxHeaderBytes = 64 * 1024;
constexpr qint64 ChunkBytes = 64 * 1024;
// Once this much is waiting in the socket, pump() stops adding; the bytesWritten signal calls it
// again as the data drains.
constexpr qint64 SocketBacklog = 256 * 1024;
// A gzip answer is compressed in one go, so this bounds how much of the body is read into memory.
constexpr qint64 MaxGzipBytes = 16 * 1024 * 1024;

quint32 Crc32(const QByteArray &bytes) {
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // Works on the lowest bit first. The subtraction gives a mask of all ones when that bit is
        // set and zero otherwise, so the polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void AppendLittleEndian(QByteArray &out, quint32 value) {
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xff);
}

// RFC 1952: qCompress's zlib stream without its 4-byte length, 2-byte header
// and Adler-32 trailer is the raw deflate data gzip wraps.
QByteArray Gzip(const QByteArray &bytes) {
    const QByteArray zlib = qCompress(bytes);
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    // Skips 4 + 2 bytes in front and drops 4 at the end: of 30 bytes from qCompress, the 20
    // starting at offset 6 are kept.
    out += zlib.mid(6, zlib.size() - 10);
    AppendLittleEndian(out, Crc32(bytes));
    AppendLittleEndian(out, quint32(bytes.size()));
    return out;
}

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
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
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

// The value of one header line of a request's header block; empty when absent.
QByteArray headerValue(const QByteArray &block, const QByteArray &name) {
    // Only the line's name is lowered, so `name` has to be passed in lower case. The first
    // matching line wins.
    for (const QByteArray &line : block.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// "bytes=S-" or "bytes=S-E" (one range); false for anything else.
bool parseRange(const QByteArray &value, qint64 *first, qint64 *last) {
    if (!value.startsWith("bytes="))
        return false;
    // Splitting on the dash also rejects the other forms: "-500" has an empty start, and "0-1,5-6"
    // gives three parts. An open end is reported as -1. The outputs may already be written when
    // the result is false, so use them only after true.
    const QList<QByteArray> ends = value.mid(6).split('-');
    if (ends.size() != 2 || ends[0].isEmpty())
        return false;
    bool ok = false;
    *first = ends[0].toLongLong(&ok);
    if (!ok || *first < 0)
        return false;
    if (ends[1].isEmpty()) {
        *last = -1;
        return true;
    }
    *last = ends[1].toLongLong(&ok);
    return ok && *last >= *first;
}

} // namespace

DemoConnection::DemoConnection(QTcpSocket *socket, DemoSite *site)
    : QObject(site), socket_(socket), site_(site) {
    // The socket becomes a child of the connection, which is a child of the site, so each goes
    // when its owner does.
    socket_->setParent(this);
    connect(socket_, &QTcpSocket::readyRead, this, &DemoConnection::readRequest);
    connect(socket_, &QTcpSocket::bytesWritten, this, &DemoConnection::pump);
    connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(socket_, &QTcpSocket::disconnected, this, &DemoConnection::uncount);
    // Data may have arrived before readyRead was connected, and no further signal would announce
    // it, so the first read is made directly.
    readRequest();
}

void DemoConnection::uncount() {
    // The exchange lets only the first call lower the count, whether it comes from the
    // disconnected signal, finishBody() or the destructor.
    if (site_ && requestSeen_ && std::exchange(stillOpen_, false))
        site_->open_ -= 1;
}

DemoConnection::~DemoConnection() {
    uncount();
    // `site_` is a QPointer and already null when the site itself is deleting its children, so the
    // counters of a site being destroyed are left alone.
    if (counted_ && site_)
        site_->active_[target_] -= 1;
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
    // The header block may come in several pieces. Nothing is parsed before the blank line
    // arrives, and a client that never sends one is cut off at the size limit.
    if (end < 0) {
        if (buffer_.size() > MaxHeaderBytes)
            fail(431);
        return;
    }
    requestSeen_ = true;
    // Counted from its request on: by then the close of a connection the
    // client ended before it opened this one has been seen, whichever of
    // the two the event loop looked at first.
    if (site_)
        site_->mostOpen_ = std::max(site_->mostOpen_, ++site_->open_);
    const QByteArray headerBlock = buffer_.left(end);
    const QByteArray requestLine = buffer_.left(buffer_.indexOf('\n')).trimmed();
    const QList<QByteArray> parts = requestLine.split(' ');
    // Exactly three parts are required, so "GET /a HTTP/1.1" passes, while a full URL as target or
    // a missing version gets a 400.
    if (parts.size() != 3 || !parts[1].startsWith('/') || !parts[2].startsWith("HTTP/1.")) {
        fail(400);
        return;
    }
    method_ = parts[0];
    target_ = parts[1];
    range_ = headerValue(buffer_, "range");
    ifRange_ = headerValue(buffer_, "if-range");
    const QByteArray authorization = headerValue(buffer_, "authorization");
    buffer_.clear();
    if (!site_)
        return;
    emit site_->requestReceived(method_, target_);
    emit site_->requestHeaders(target_, headerBlock.mid(headerBlock.indexOf('\n') + 1));
    head_ = method_ == "HEAD";
    const qsizetype q = target_.indexOf('?');
    // The faults are read before the authorization check, so they shape a challenge in the same
    // way as a normal answer.
    faults_ =
        Faults::fromQuery(QUrlQuery(q < 0 ? QString() : QString::fromUtf8(target_.mid(q + 1))));
    answer_ = site_->authorized(authorization) ? site_->answer(method_, target_, faults_)
                                               : site_->challenge();
    const int delay = site_->delayMs() + faults_.delayMs;
    // Goes through the event loop even for a delay of zero. With `this` as context the call is
    // dropped if the connection is destroyed first.
    QTimer::singleShot(delay, this, &DemoConnection::respond);
}

// The order of the checks matters: a refusal by size comes before If-Range and bounds are
// considered, and answer_ is changed only once the outcome is known. Must run before the status
// line is built, as it may change the status and drop the body.
QByteArray DemoConnection::applyRange(qint64 size) {
    QByteArray lines;
    if (answer_.status != 200 || !answer_.body || faults_.noRange || !answer_.ranges)
        return lines;
    lines += "Accept-Ranges: bytes\r\n";
    qint64 first = 0;
    qint64 last = -1;
    const bool ranged = parseRange(range_, &first, &last);
    // With a maxRange of 1000, "bytes=0-999" passes, while "0-1000", an open end or no range at
    // all gets a 403 without the Accept-Ranges line.
    if (faults_.maxRange > 0 && (!ranged || last < 0 || last - first + 1 > faults_.maxRange)) {
        answer_.status = 403;
        answer_.body.reset();
        return {};
    }
    if (!ranged)
        return lines;
    // If-Range: the range only while the client's validator is current.
    if (!ifRange_.isEmpty() && ifRange_ != answer_.etag && ifRange_ != answer_.lastModified)
        return lines;
    // For a size of 100 the last valid start is 99, so "bytes=100-" is answered with 416.
    if (first >= size) {
        answer_.status = 416;
        answer_.body.reset();
        return lines + "Content-Range: bytes */" +
               (faults_.unknownTotal ? QByteArray("*") : QByteArray::number(size)) + "\r\n";
    }
    // Returns before the status changes, so the client asked for a later part but receives a 200
    // with the whole body from its start.
    if (first > 0 && faults_.rangeFrom0)
        return lines;
    if (first > 0)
        first = qMin(size - 1, first + faults_.shift);
    // For a size of 1000, "bytes=900-5000" ends at 999; a cap of 10 then shortens it to 900-909.
    // The Content-Range line reports the shortened range.
    last = last < 0 ? size - 1 : qMin(last, size - 1);
    if (faults_.cap > 0)
        last = qMin(last, first + faults_.cap - 1);
    answer_.status = 206;
    answer_.body->seek(first);
    // From here on lengths count from the range's first byte: a cut at byte 500 of the resource
    // becomes 100 in a range starting at 400, and a cut before the range becomes 0.
    length_ = last - first + 1;
    // The resource's own fault points stay where they are in the resource.
    if (faults_.stall || faults_.reset || faults_.truncate)
        cut_ = qBound(qint64(0), faults_.cutOff(size) - first, length_);
    return lines + "Content-Range: bytes " + QByteArray::number(first) + '-' +
           QByteArray::number(last) + '/' +
           (faults_.unknownTotal ? QByteArray("*") : QByteArray::number(size)) + "\r\n";
}

void DemoConnection::respond() {
    const qint64 size = answer_.body ? answer_.body->size() : 0;
    // Set for the whole body first; applyRange() overwrites both when it turns the answer into a
    // 206.
    length_ = size;
    cut_ = faults_.cutOff(size);
    // Ranges count bytes of the plain body, so a gzip answer ignores them.
    const QByteArray rangeLines = faults_.gzip ? QByteArray() : applyRange(size);
    if (faults_.gzip && answer_.body && answer_.status == 200) {
        answer_.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
        answer_.body = std::make_unique<MemoryBody>(Gzip(answer_.body->read(MaxGzipBytes)));
        length_ = cut_ = answer_.body->size();
    }
    cut_ = qMin(cut_, length_);
    // These two count from the start of each response, not of the resource, and replace any cut
    // found above: a limit of 1000 stops both a full answer and a range starting at 4000 after
    // 1000 bytes.
    if (faults_.resetEvery > 0 || faults_.stallAfter > 0)
        cut_ = qMin(length_, qMax(faults_.resetEvery, faults_.stallAfter));
    QByteArray header =
        "HTTP/1.1 " + QByteArray::number(answer_.status) + ' ' + reason(answer_.status) + "\r\n";
    header += "Server: tavrix-demo-site\r\nConnection: close\r\n";
    header += "Content-Type: " + answer_.contentType + "\r\n";
    for (const auto &[name, value] : answer_.headers)
        header += name + ": " + value + "\r\n";
    if (!answer_.etag.isEmpty())
        header += "ETag: " + answer_.etag + "\r\n";
    if (!answer_.lastModified.isEmpty())
        header += "Last-Modified: " + answer_.lastModified + "\r\n";
    header += rangeLines;
    // Chunked framing takes the place of the length. The length announced is the full promise and
    // not the cut, which is how a client can notice a shortened body. With noLength and no
    // chunking, only the close marks the end.
    if (faults_.chunked && !head_)
        header += "Transfer-Encoding: chunked\r\n";
    else if (!faults_.noLength)
        header += "Content-Length: " + QByteArray::number(answer_.body ? length_ : 0) + "\r\n";
    header += "\r\n";
    socket_->write(header);
    if (head_ || !answer_.body) {
        bodyDone_ = true;
        socket_->disconnectFromHost();
        return;
    }
    if (site_) {
        // Remembers that the target's counter was raised, so that the destructor lowers it again.
        counted_ = true;
        site_->active_[target_] += 1;
    }
    // pump() does nothing until this clock is valid, and the rate budget is measured from it.
    clock_.start();
    pump();
}

void DemoConnection::pump() {
    pumpScheduled_ = false;
    // bytesWritten also fires after the body is finished and when the connection is closing, so
    // such calls have to end here.
    if (bodyDone_ || !answer_.body || !clock_.isValid() ||
        socket_->state() != QAbstractSocket::ConnectedState)
        return;
    while (sent_ < cut_ && socket_->bytesToWrite() < SocketBacklog) {
        qint64 n = qMin(ChunkBytes, cut_ - sent_);
        if (faults_.rate > 0) {
            // A 50 ms head start, then the budget grows with the clock;
            // a bursty shaper releases each step's budget at its start.
            qint64 ms = clock_.elapsed() + 50;
            // Rounds up to the end of the current step: with steps of 200 ms, 50 becomes 200 and
            // 250 becomes 400. At 10000 bytes a second that allows 2000 bytes, then 4000.
            if (faults_.burstMs > 0)
                ms = (ms / faults_.burstMs + 1) * faults_.burstMs;
            const qint64 allowed = faults_.rate * ms / 1000;
            // `allowed` is the total since the start, so what has gone out is taken off: 20000
            // allowed and 15000 sent leaves 5000.
            n = qMin(n, allowed - sent_);
            if (n <= 0) {
                // An idle socket emits no bytesWritten, so without this timer a rate-limited body
                // would stop for good once the budget ran out.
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
        writeBody(chunk);
        sent_ += chunk.size();
        if (site_)
            site_->bodyBytesSent_ += chunk.size();
    }
    if (sent_ >= cut_)
        finishBody();
}

// The chunk framing is not part of sent_, which counts body bytes alone. Sizes are hexadecimal, so
// a full 65536-byte chunk is announced as 10000. With badChunk set, the first chunk is still valid
// and the second follows the bad size line.
void DemoConnection::writeBody(const QByteArray &chunk) {
    if (!faults_.chunked) {
        socket_->write(chunk);
        return;
    }
    ++chunks_;
    if (chunks_ == 2 && !faults_.badChunk.isEmpty())
        socket_->write(faults_.badChunk + "\r\n");
    if (chunks_ >= 2 && !faults_.badChunk.isEmpty())
        socket_->write(chunk); // what follows a garbage size line is raw
    else
        socket_->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
}

void DemoConnection::finishBody() {
    bodyDone_ = true;
    // False when the fault point lies at or beyond the end of this response; stall and reset then
    // have no effect and the answer ends normally.
    const bool shortened = sent_ < length_;
    if ((faults_.stall || faults_.stallAfter > 0) && shortened)
        return; // keep the connection open and silent until the client gives up
    if ((faults_.reset || faults_.resetEvery > 0) && shortened) {
        resetWhenFlushed();
        return;
    }
    // A truncated chunked body gets no closing chunk, as that would tell the client it was
    // complete.
    if (faults_.chunked && !faults_.truncate && faults_.badChunk.isEmpty())
        socket_->write("0\r\n\r\n");
    uncount(); // its answer is whole
    socket_->disconnectFromHost();
}

// Lets what was written reach the client, then closes with a reset (SO_LINGER
// 0) instead of an orderly shutdown.
void DemoConnection::resetWhenFlushed() {
    // A reset throws away unsent data, so this polls until Qt's buffer is empty and then waits
    // another 100 ms for the system to send its own.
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

// Answers without going through respond(). The two flags make later input be discarded and keep
// pump() idle; disconnectFromHost() still sends the pending bytes before closing.
void DemoConnection::fail(int status) {
    requestSeen_ = true;
    bodyDone_ = true;
    socket_->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
                   "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    socket_->disconnectFromHost();
}
