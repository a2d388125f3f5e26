#pragma once

#include <QLocalServer>
#include <QObject>

// One Tavrix window per user: the first process listens on a per-user local
// socket; a later one asks it to show its window and then ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);

    // True when another instance answered and was asked to come to the front.
    bool activateRunningInstance();

    // Starts listening for later instances; false when the name is taken.
    bool listen();

    static QString serverName();

signals:
    void activationRequested();

private:
    QLocalServer server_;
};
