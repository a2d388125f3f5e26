#pragma once

#include "pageanalysis/hostlane.h"
#include "pipelines/gzipdecoder.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

// One connection of a transfer: a lane of the thread's network context
// within the host's budget of connections, which every download to that
// host shares (HostBudget), the request under way, and the wait before its
// next attempt. The transfer job drives it.
class TransferConnection : public QObject {
    Q_OBJECT
public:
    TransferConnection(int id, QObject *parent);
    ~TransferConnection() override;

    // Ends the request under way without a report, any back-off, and any
    // wait for a slot of the host's budget.
    void stop();
    // The server sent something: its silence starts again.
    void heard();
    // One tick of the silence clock; true when the silence reached limitMs.
    bool tick(qint64 limitMs);

    const int id;
    HostLane lane;         // held from its grant until the connection goes
    HostBudget::Wait wait; // for the lane, until it is granted
    bool queued = false;   // the lane was not free when it was asked for
    QPointer<QNetworkReply> reply;
    QTimer backoff;
    // The server's silence, counted in ticks: a gap between two ticks much
    // longer than one is time this process did not run (stopped, asleep),
    // not time the server kept silent.
    QTimer silence;
    QElapsedTimer sinceTick;
    qint64 silentMs = 0;
    int segment = -1;         // the plan's segment it works on
    QUrl address;             // where the request under way went, after redirects
    int hops = 0;             // redirects followed for it
    qint64 offset = 0;        // the first byte the request under way asked for
    qint64 pos = 0;           // the body's position of the answer's next byte
    qint64 answerEnd = -1;    // one past the answer's last byte as it declared; -1 unknown
    qint64 added = 0;         // bytes the answer wrote that were not on disk before
    bool headChecked = false; // the request under way had its answer judged ...
    bool usable = false;      // ... and its body belongs where it was asked for
    bool beyond = false;      // added beyond the configured connections, on trial
    bool held = false;        // the rate limit holds its answer back: a read comes later
    // A gzip-coded answer: its body as decoded, and how much of that was read.
    std::unique_ptr<GzipDecoder> decoder;
    QByteArray decoded;
    qsizetype decodedRead = 0;
};
