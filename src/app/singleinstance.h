#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

// One Tavrix window per user: the first process listens on a per-user local
// socket; a later one hands it its addresses (tavrix URL...), asks it to
// show its window and then ends. Both ends make sure the other is the same
// user, so no address reaches another user's socket.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);

    // True when another instance took the addresses and was asked to come to
    // the front.
    bool activateRunningInstance(const QStringList &addresses = {});

    // Starts listening for later instances; false when the name is taken.
    bool listen();

    // In $XDG_RUNTIME_DIR when it is ours, else in the temporary folder.
    static QString serverName();

signals:
    void activationRequested();
    // Handed by a later start, before activationRequested; untrusted.
    void addressesHanded(const QStringList &addresses);

private:
    QLocalServer server_;
};
