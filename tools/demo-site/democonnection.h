#pragma once

#include "bodysource.h"
#include "faults.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpSocket>
#include <memory>

class DemoSite;

// What the site answers before the fault modes shape the delivery.
struct DemoAnswer {
    int status = 200;
    QByteArray contentType = "text/plain";
    QList<QPair<QByteArray, QByteArray>> headers;
    std::unique_ptr<BodySource> body;
    bool ranges = false; // a Range request may be answered with 206
    QByteArray etag;     // validators an If-Range is compared with
    QByteArray lastModified;
};

// One client connection: reads a request, answers it, then closes. The body
// is written as the socket drains, so memory stays bounded whatever its size.
class DemoConnection : public QObject {
    Q_OBJECT
public:
    DemoConnection(QTcpSocket *socket, DemoSite *site);
    ~DemoConnection() override;

private:
    void readRequest();
    // Narrows a 200 to the requested range (206), or to a 416; returns the
    // header lines that say so.
    QByteArray applyRange(qint64 size);
    void respond();
    void writeBody(const QByteArray &chunk);
    void pump();
    void finishBody();
    void resetWhenFlushed();
    void fail(int status);
    // Out of the site's count of open connections, once.
    void uncount();

    QTcpSocket *socket_;
    QPointer<DemoSite> site_;
    QByteArray buffer_;
    QByteArray method_;
    QByteArray target_;
    QByteArray range_;   // the request's Range header
    QByteArray ifRange_; // and its If-Range
    bool requestSeen_ = false;
    bool counted_ = false;  // among the target's responses in progress
    bool stillOpen_ = true; // among the site's open connections

    DemoAnswer answer_;
    Faults faults_;
    bool head_ = false;
    qint64 sent_ = 0;
    qint64 length_ = 0; // body bytes this response promises
    qint64 cut_ = 0;    // body bytes it sends before its fault
    int chunks_ = 0;
    bool bodyDone_ = false;
    bool pumpScheduled_ = false;
    QElapsedTimer clock_;
};
