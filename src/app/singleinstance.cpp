#include "app/singleinstance.h"

#include <QLocalSocket>

#include <unistd.h>

namespace {
constexpr int kTimeoutMs = 1000;
const QByteArray kShow = "show\n";
} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().startsWith(kShow.trimmed()))
                    emit activationRequested();
                socket->disconnectFromServer();
            });
        }
    });
}

QString SingleInstance::serverName() {
    // The socket lives in the temporary folder beside the private folder
    // "tavrix-<uid>" (PrivateTempFolder): the names must differ.
    return QStringLiteral("tavrix-instance-") + QString::number(::getuid());
}

bool SingleInstance::activateRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    socket.write(kShow);
    socket.waitForBytesWritten(kTimeoutMs);
    socket.waitForDisconnected(kTimeoutMs);
    return true;
}

bool SingleInstance::listen() {
    if (server_.listen(serverName()))
        return true;
    // A socket left behind by a crashed instance: nobody answered, so take it over.
    QLocalServer::removeServer(serverName());
    return server_.listen(serverName());
}
