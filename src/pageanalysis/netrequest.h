#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QUrl>

// Tells the blocking calls of one check to give up: requests in flight are
// aborted and none is started once it has fired.
class CancelSignal : public QObject {
    Q_OBJECT
public:
    bool fired() const { return fired_; }
    void fire() {
        fired_ = true;
        emit cancelled();
    }
    void reset() { fired_ = false; }

signals:
    void cancelled();

private:
    bool fired_ = false;
};

// A request with the properties every fetch of the page analysis shares:
// the given agent, Accept "*/*", nothing from or to a cache, no cookies,
// redirects followed only when they are not less safe, and a time-out that
// ends a request when nothing arrives for timeoutMs (connect or stall).
// TLS is verified (Qt's default; nothing here relaxes it).
QNetworkRequest PageRequest(const QUrl &url, const QByteArray &agent, int timeoutMs);

// GET url and collect the whole body whatever the status; what arrived so
// far when the transfer fails or cancel fires. Blocks in a local event loop.
QByteArray FetchBody(const QUrl &url, int timeoutMs, const CancelSignal *cancel = nullptr);
