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
};

// One client connection: reads a request, answers it, then closes. The body
// is written as the socket drains, so memory stays bounded whatever its size.
class DemoConnection : public QObject {
    Q_OBJECT
public:
    DemoConnection(QTcpSocket *socket, DemoSite *site);

private:
    void readRequest();
    void respond();
    void pump();
    void finishBody();
    void resetWhenFlushed();
    void fail(int status);

    QTcpSocket *socket_;
    QPointer<DemoSite> site_;
    QByteArray buffer_;
    QByteArray method_;
    QByteArray target_;
    bool requestSeen_ = false;

    DemoAnswer answer_;
    Faults faults_;
    bool head_ = false;
    qint64 sent_ = 0;
    qint64 cut_ = 0;
    bool bodyDone_ = false;
    bool pumpScheduled_ = false;
    QElapsedTimer clock_;
};
