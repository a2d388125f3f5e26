#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for the yt-dlp tests: fixed bodies
// under fixed paths (the query is ignored), GET and HEAD, one request per
// connection. A route can insist on a request header (403 without it) and
// answer late.
class MediaServer : public QObject {
    Q_OBJECT
public:
    struct Route {
        QByteArray body;
        QByteArray contentType;
        QByteArray needHeader; // lower case; empty: none needed
        QByteArray needValue;
        int delayMs = 0;
    };

    bool listen();
    QString base() const; // "http://127.0.0.1:PORT"

    void add(const QString &path, const Route &route);
    // The file's bytes under path, typed by its extension.
    bool addFile(const QString &path, const QString &file);

    // "GET /path" of every request, in order.
    QByteArrayList requests;

private:
    void serve(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &head);

    QTcpServer server_;
    QHash<QString, Route> routes_;
};
