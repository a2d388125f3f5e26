#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

// One connection of a transfer: its own network manager (Qt opens at most
// six connections per host and manager), the request under way, and the
// wait before its next attempt. The transfer job drives it.
class TransferConnection : public QObject {
    Q_OBJECT
public:
    TransferConnection(int id, QObject *parent);
    ~TransferConnection() override;

    // Ends the request under way without a report, and any wait.
    void stop();

    const int id;
    QNetworkAccessManager manager;
    QPointer<QNetworkReply> reply;
    QTimer backoff;
    int segment = -1;         // the plan's segment it works on
    qint64 offset = 0;        // where the body of the request under way starts
    int failures = 0;         // in a row, without progress
    bool delivered = false;   // wrote bytes since it was added
    bool headChecked = false; // the request under way had its answer judged ...
    bool usable = false;      // ... and its body belongs where it was asked for
};
