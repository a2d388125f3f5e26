#pragma once

#include "core/jobresult.h"
#include "pipelines/backgroundrecord.h"
#include "pipelines/partfile.h"
#include "pipelines/responsecheck.h"
#include "pipelines/segmentplan.h"
#include "pipelines/transferoptions.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class TransferConnection;
struct Fault;
struct PartRecord;

// Fetches one stream into target, driven by the event loop: start() returns
// at once, progress and retries are signalled, and finished() comes exactly
// once. The body is written to target + ".part" at its positions and gets
// its name only when every byte of it is there.
//
// Faults that pass (resets, stalls, time-outs, 408/429/5xx) are retried
// after a back-off and resumed with Range + If-Range from the bytes already
// written. One budget holds for the whole transfer: failures in a row
// (restarts included) and bytes received, a small multiple of the body.
//
// Never a splice: every answer's ETag (weak or strong) and Last-Modified
// must match the first one's; without a validator for If-Range, a resumed
// answer repeats bytes already on disk, which must match. An answer that
// shows another version starts the body afresh on one connection, and too
// many versions end the transfer.
//
// A large body on a server that takes ranges and names its version is
// fetched over several connections. When ranges past byte 0 fail (another
// range, a 200, a refusal, another version on an extra connection) the
// transfer drops them for good and goes on with one connection from the
// bytes that lie unbroken from 0; when that connection's resume is refused
// too, its requests go without Range, repeating the bytes on disk.
//
// With leavePartial, a transfer that ends short of success (or is destroyed)
// keeps its part file and a record of the bytes in it beside the target,
// brought up to date as the bytes come; the next transfer to the same
// target continues from there, under the same checks as any resumed answer.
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
    // A line for the log: why a retry comes, from where, when; or what was
    // kept from an earlier attempt.
    void retrying(const QString &line);
    void finished(const JobResult &result);

private:
    // transferjob.cpp: the course of the whole transfer
    // Done or Cancelled.
    void finish(JobResult::Status status);
    void fail(CauseKind kind, const QString &error);
    void failSoon(CauseKind kind, const QString &error);
    void end(JobResult::Status status, const QString &error, CauseKind kind);
    // A connection that asks for a slot of the host's budget and starts
    // (ready) once it has one; it owns no segment until then.
    TransferConnection *addConnection(std::function<void(TransferConnection *)> ready);
    // Connections still waiting for their slot.
    int waitingConnections() const;
    void retire(TransferConnection *c);
    int activeConnections() const;
    int failureLimit() const;
    void send(TransferConnection *c);
    void findWork(TransferConnection *c);
    void complete();
    void startAfresh(TransferConnection *c, const QString &why);
    // Another version showed on c: afresh, or the end when it keeps changing.
    void changed(TransferConnection *c);
    // Ranges past byte 0 do not work: one connection from the prefix on.
    void fallBack(TransferConnection *c, const QString &why);
    // c's request got another range than it asked for.
    void rangeRefused(TransferConnection *c, const QString &why);
    // at: how far the body was when the fault came (default: as it is now).
    void retryLater(TransferConnection *c, const Fault &fault, const QString &at = {});
    bool withinBudget();
    QString where(qint64 offset) const;
    void request(TransferConnection *c);
    void followRedirect(TransferConnection *c);

    // transferjob_reply.cpp: one answer of the server
    bool checkHead(TransferConnection *c);
    bool checkBody(TransferConnection *c, int status);
    bool acceptFirst(TransferConnection *c, qint64 length);
    bool compareOverlap(TransferConnection *c);
    // c's answer runs on past its segment: it takes the next one while that
    // one's owner has no answer yet. False when it cannot.
    bool continueInto(TransferConnection *c);
    void learnLength(qint64 length);
    void readData(TransferConnection *c);
    // The rate limit holds the body back: read again once it allows more.
    void readLater(TransferConnection *c);
    // The answer's body bytes ready to read: as sent, or decoded from gzip.
    bool bodyReady(TransferConnection *c) const;
    // Up to max of them into into; 0 when none is ready, -1 after a failure.
    qint64 readBody(TransferConnection *c, char *into, qint64 max);
    // A 200 coded with gzip although identity was asked: decoded on one
    // connection from byte 0. False (the transfer ended) when it cannot be.
    bool decodeGzip(TransferConnection *c, const QByteArray &coding, int status);
    void replyEnded(TransferConnection *c);
    void advanced(qint64 bytes);

    // transferjob_record.cpp: what an earlier attempt kept, and the record
    // of what this one has
    enum class Earlier { None, Complete, Continued };
    Earlier continueEarlier();
    void restore(const PartRecord &record);
    PartRecord currentRecord(bool complete) const;
    // Brings the record up to date now, the bytes synced first.
    void saveRecord(bool complete = false);
    // The same off the event loop's thread (a sync may take a while).
    void recordInBackground();
    // Saves the part and its record for a later attempt; false when there
    // is nothing worth keeping.
    bool savePartial();
    // Writes what c's answer holds ready, without waiting for more.
    void drain(TransferConnection *c);
    void forgetRecord();

    // transferjob_parallel.cpp: the configured connections at once
    void startParallel();
    bool isParallel() const { return parallel_ && !single_; }
    int mostConnections() const;
    // Each window: a connection beyond the configured ones tried, kept or retired.
    void judgeRamp();
    void settleRamp(int connections, const QString &why);
    // c, beyond the configured connections, was refused: it goes, the rest stay.
    void refusedBeyond(TransferConnection *c, const QString &why);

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
    QByteArray validator_;      // for If-Range: a strong ETag, else Last-Modified
    ResponseIdentity identity_; // of the version on disk
    qint64 filled_ = 0;         // bytes of the body on disk
    qint64 highWater_ = 0; // the most ever on disk: a fresh body must pass it to count as progress
    QElapsedTimer sinceProgress_;
    QByteArray buffer_;

    // the budget of the whole transfer
    int failures_ = 0; // in a row without progress, restarts included
    // Failures since the last new byte on disk, below the high water too: the
    // back-off grows with these, so that a body written again after another
    // version showed does not wait as long as a server that sends nothing.
    int idleFailures_ = 0;
    int changes_ = 0;     // other versions seen
    qint64 received_ = 0; // body bytes read, discarded ones included
    QString lastCause_;   // the latest fault, named when the budget ends it
    CauseKind lastKind_ = CauseKind::Server;

    // parallel ranges, until they fail
    bool parallel_ = false;
    bool single_ = false;  // ranges past byte 0 failed: one connection from now on
    bool noRange_ = false; // even its resume was refused: requests from byte 0
    int allowed_ = 1;
    enum class Ramp { Measuring, Probing, Settled } ramp_ = Ramp::Settled;
    int probed_ = 0; // connections on trial in this window
    QTimer rampTimer_;
    qint64 rampFilled_ = 0; // filled_ when the window began
    double baseline_ = 0;   // bytes of the last window kept
    // The rate limit held a connection back in this window: the rate is
    // ours, not the server's, and more connections would not raise it.
    bool heldBack_ = false;
    // A connection waited for a slot of the host's budget in this window:
    // the other downloads to the host set the rate, not the server.
    bool slotWaited_ = false;

    // leavePartial: the record beside the target
    QString recordPath_;
    bool resumed_ = false;      // this transfer continues what an earlier one kept
    qint64 unrecorded_ = 0;     // bytes written since the record was last brought up to date
    QElapsedTimer sinceRecord_; // since the last record was begun
    // Whether the bytes not yet recorded are a share of the body worth a record now.
    bool recordShareDue() const;
    BackgroundRecord record_{this,
                             [this] {
                                 if (!ended_)
                                     recordInBackground();
                             },
                             [this](const QString &line) { emit retrying(line); }};
    QTimer recordTimer_;
};
