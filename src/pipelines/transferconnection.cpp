#include "pipelines/transferconnection.h"

TransferConnection::TransferConnection(int id, QObject *parent) : QObject(parent), id(id) {
    backoff.setSingleShot(true);
}

TransferConnection::~TransferConnection() {
    stop();
}

void TransferConnection::heard() {
    silentMs = 0;
    sinceTick.start();
}

bool TransferConnection::tick(qint64 limitMs) {
    silentMs += qMin<qint64>(sinceTick.restart(), 2 * silence.interval());
    return silentMs >= limitMs;
}

void TransferConnection::stop() {
    held = false;
    wait = {};
    backoff.stop();
    silence.stop();
    if (QNetworkReply *ending = reply) {
        // Forgotten first: abort() reports the end at once, and no handler should see it.
        reply = nullptr;
        ending->abort();
        ending->deleteLater();
    }
}
