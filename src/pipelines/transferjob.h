#pragma once

#include "core/jobresult.h"
#include "pipelines/partfile.h"
#include "pipelines/segmentplan.h"
#include "pipelines/transferoptions.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class TransferConnection;
struct Fault;

// Fetches one stream into target, driven by the event loop: start() returns
// at once, progress and retries are signalled, and finished() comes exactly
// once. The body is written to target + ".part" at its positions and gets
// its name only when every byte of it is there.
//
// Faults that pass (resets, stalls, time-outs, 408/429/5xx) are retried
// after a back-off and resumed with Range + If-Range from the bytes already
// written; an answer that shows the resource changed starts the body afresh,
// never splicing two versions. A large body on a server that takes ranges is
// fetched over several connections while they add throughput.
class TransferJob : public QObject {
    Q_OBJECT
public:
    TransferJob(QString url, QString target, TransferOptions options = {},
                QObject *parent = nullptr);
    ~TransferJob() override;

    void start();
    // Whether the server declared the body's length (Content-Length or
    // Content-Range): a body without one may have ended early unnoticed.
    bool lengthDeclared() const { return lengthDeclared_; }
    // The HTTP status that ended a failed transfer (403, 404, ...); 0 when
    // no status did.
    int refusedStatus() const { return refusedStatus_; }

public slots:
    // Ends the transfer at once, also during a back-off wait: finished(Cancelled).
    void cancel();

signals:
    // received: bytes of the body on disk; total: its declared length, or -1.
    void progress(qint64 received, qint64 total);
    // A line for the log: why a retry comes, from where, when.
    void retrying(const QString &line);
    void finished(const JobResult &result);

private:
    // transferjob.cpp: the course of the whole transfer
    void finish(JobResult::Status status, const QString &error = {});
    void failSoon(const QString &error);
    TransferConnection *addConnection();
    void retire(TransferConnection *c);
    int activeConnections() const;
    void send(TransferConnection *c);
    void findWork(TransferConnection *c);
    void complete();
    void startAfresh(TransferConnection *c, const QString &why);
    // at: how far the body was when the fault came (default: as it is now).
    void retryLater(TransferConnection *c, const Fault &fault, const QString &at = {});
    QString where(qint64 offset) const;

    // transferjob_reply.cpp: one answer of the server
    bool checkHead(TransferConnection *c);
    bool acceptFirst(TransferConnection *c, qint64 length);
    void learnLength(qint64 length);
    void readData(TransferConnection *c);
    void replyEnded(TransferConnection *c);
    void advanced(TransferConnection *c, qint64 bytes);

    // transferjob_parallel.cpp: more connections while they pay
    void startParallel();
    void measure();
    void grow();

    const QString url_;
    const QString target_;
    const TransferOptions options_;
    std::unique_ptr<PartFile> part_;
    SegmentPlan plan_;
    QList<TransferConnection *> connections_;
    int nextId_ = 0;
    bool ended_ = false;

    bool headKnown_ = false; // the first answer of this body was accepted
    qint64 length_ = -1;
    bool lengthDeclared_ = false;
    int refusedStatus_ = 0;
    bool showProgress_ = false; // the first answer had a Content-Length and was not chunked
    QByteArray validator_;
    qint64 filled_ = 0;    // bytes of the body on disk
    qint64 highWater_ = 0; // the most ever on disk: a fresh body must pass it to count as progress
    QElapsedTimer sinceProgress_;
    QByteArray buffer_;

    // parallel ranges
    bool parallel_ = false;
    bool ramping_ = false;
    int allowed_ = 1;
    QList<TransferConnection *> added_; // the latest connections, on trial
    int before_ = 0;                    // connections before they came
    double lastRate_ = -1;              // bytes per ms with `before_` connections
    QElapsedTimer window_;
    bool settling_ = false; // the window's first part, not counted
    qint64 windowStart_ = 0;
};
