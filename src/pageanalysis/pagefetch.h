#pragma once

#include "pageanalysis/netrequest.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <memory>

class CancelToken;
class QNetworkAccessManager;
class QNetworkReply;

// How one page fetch ended: the whole body whatever the status (an error page
// included), or, when it did not end well, an empty body and the cause in
// plain words.
struct PageFetchResult {
    QByteArray body;
    QString cause; // empty when the body is the page
    bool cancelled = false;
    bool media = false;   // the address serves media, not a page; nothing was read
    QByteArray mediaType; // media: its Content-Type, lower case, without parameters
};

// GET one address and collect the whole body. A fetch that does not end well
// has failed: a time-out in silence or in total, a broken or refused
// connection, a body over the bound, cancel. Exactly one finished() per
// start(), never from inside start().
class PageFetch : public QObject {
    Q_OBJECT
public:
    PageFetch(const QUrl &url, const FetchLimits &limits, const CancelToken *cancel = nullptr,
              QObject *parent = nullptr);
    ~PageFetch() override;

    void start();

signals:
    void finished(const PageFetchResult &result);

private:
    void onMetaData();
    void onReadyRead();
    void onFinished();
    // Ends the fetch as failed with cause; the reply is aborted.
    void stop(const QString &cause, bool cancelled = false, bool media = false);
    void end(PageFetchResult result);

    QUrl url_;
    FetchLimits limits_;
    const CancelToken *cancel_;
    std::unique_ptr<QNetworkAccessManager> manager_; // a lane of the thread's network
    std::unique_ptr<QNetworkReply> reply_;
    QByteArray body_;
    QByteArray mediaType_; // what a media answer's Content-Type named
    QTimer total_;
    int totalMs_ = 0;
    bool ended_ = false;
};
