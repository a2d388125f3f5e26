#include "app/singleinstance.h"

#include <QLocalSocket>

#include <memory>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kTimeoutMs = 1000;
// "show", one "open <address>" a line, "end"; answered by "ok".
const QByteArray kShow = "show";
const QByteArray kOpen = "open ";
const QByteArray kEnd = "end";
const QByteArray kOk = "ok\n";
// A hundred long addresses fit; a peer that sends more is cut off.
constexpr qint64 kMaxMessage = 512 * 1024;

// The other end of a local socket runs as our user.
bool PeerIsUs(const QLocalSocket &socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) ==
               0 &&
           peer.uid == ::getuid();
}

// The lines of one complete message, "end" excluded; empty until it is whole.
std::optional<QList<QByteArray>> WholeMessage(const QByteArray &buffer) {
    QList<QByteArray> lines = buffer.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i) == kEnd && i + 1 < lines.size())
            return lines.mid(0, i);
    return std::nullopt;
}
} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!PeerIsUs(*socket)) {
                socket->abort();
                continue;
            }
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
                *buffer += socket->readAll();
                const auto lines = WholeMessage(*buffer);
                if (buffer->size() > kMaxMessage || (lines && lines->value(0) != kShow)) {
                    socket->abort();
                    return;
                }
                if (!lines)
                    return;
                QStringList addresses;
                for (const QByteArray &line : lines->mid(1))
                    if (line.startsWith(kOpen))
                        addresses << QString::fromUtf8(line.mid(kOpen.size()));
                socket->write(kOk);
                socket->disconnectFromServer();
                if (!addresses.isEmpty())
                    emit addressesHanded(addresses);
                emit activationRequested();
            });
        }
    });
}

QString SingleInstance::serverName() {
    // The runtime folder is the user's alone (0700, ours); the temporary
    // folder is everyone's, so there the name carries the user's number and
    // the peer check keeps other users out.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (runtime.startsWith('/') && ::lstat(runtime.constData(), &info) == 0 &&
        S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0)
        return QString::fromLocal8Bit(runtime) + QStringLiteral("/tavrix-instance");
    // The socket lives in the temporary folder beside the private folder
    // "tavrix-<uid>" (PrivateTempFolder): the names must differ.
    return QStringLiteral("tavrix-instance-") + QString::number(::getuid());
}

bool SingleInstance::activateRunningInstance(const QStringList &addresses) {
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(kTimeoutMs) || !PeerIsUs(socket))
        return false;
    QByteArray message = kShow + '\n';
    for (const QString &address : addresses)
        if (!address.contains(QLatin1Char('\n')))
            message += kOpen + address.toUtf8() + '\n';
    message += kEnd + '\n';
    socket.write(message);
    socket.waitForBytesWritten(kTimeoutMs);
    // The answer says the window took them; a window too busy to answer in
    // time still runs, and a second one must not start beside it.
    socket.waitForReadyRead(kTimeoutMs);
    return true;
}

bool SingleInstance::listen() {
    if (server_.listen(serverName()))
        return true;
    // A socket left behind by a crashed instance: nobody answered, so take it over.
    QLocalServer::removeServer(serverName());
    return server_.listen(serverName());
}
