#pragma once

#include "core/jobresult.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <set>

class GroupProcess;
class QTimer;

// yt-dlp's answer about one address read among others.
struct YtdlpBatchAnswer {
    JobResult::Status status = JobResult::Status::Failed;
    QByteArray json; // on Done: the one JSON object printed for the address
    QString cause;   // otherwise: why, in plain words (yt-dlp's own line when it gave one)
    bool timedOut = false;
};

// Reads many addresses in one yt-dlp run, so that a queue pays yt-dlp's
// start (a Python start of about 0.3 s and most of a second of CPU) once per
// batch instead of once per item. The addresses of the reads asked for while
// a run is busy wait for the next one; up to parallel() runs go at once.
//
// yt-dlp reads its batch in order and, with --ignore-errors, prints exactly
// one line on standard output per address: the JSON object, or "null" after
// its "ERROR:" line on standard error. The two are read through one pipe, so
// every line is known to belong to the address being read. That address has
// its own time limit, counted from when yt-dlp starts on it: one that takes
// too long fails alone, and the run is started again for the addresses after
// it; one cancelled while read does the same for the others. A run whose
// reads have all ended or gone is ended. No child outlives the batch.
class YtdlpBatch : public QObject {
    Q_OBJECT
public:
    using Ticket = quint64;
    using Done = std::function<void(const YtdlpBatchAnswer &)>;
    static constexpr qsizetype DefaultMaxOutput = 32 * 1024 * 1024;

    explicit YtdlpBatch(QObject *parent = nullptr);
    ~YtdlpBatch() override;

    void setParallel(int runs) { parallel_ = qMax(1, runs); }
    int parallel() const { return parallel_; }
    void setMaxOutput(qsizetype bytes) { maxOutput_ = bytes; }

    // Asks program (with userArguments before the batch) about url; done is
    // called once, from the event loop, while context lives, unless the read
    // is cancelled first. The ticket names the read.
    Ticket read(const QString &program, const QString &url, const QStringList &userArguments,
                int timeLimitMs, QObject *context, Done done);
    // The read ends without an answer; the other reads go on.
    void cancel(Ticket ticket);

    // yt-dlp runs started so far.
    int runsStarted() const { return runsStarted_; }

    // The arguments of a batch run: the page analysis's, every error an
    // answer of its own, the addresses on standard input (never on the
    // command line, where every local user could read them).
    static QStringList Arguments(const QStringList &userArguments);
    // The batch file: one address a line, each whole (a line break, a tab or
    // a space in one is percent-encoded).
    static QByteArray Input(const QStringList &urls);

private:
    struct Request {
        Ticket ticket = 0;
        QString program;
        QString url;
        QStringList arguments;
        int timeLimitMs = 0;
        QPointer<QObject> context;
        Done done;
    };
    struct Run;

    void startRuns();
    void startRun(QList<Request> requests);
    void onOutput(Run *run);
    void onLine(Run *run, const QByteArray &line);
    void onEnded(Run *run, bool crashed, int exitCode);
    void onTimeLimit(Run *run);
    // The address being read is answered; the clock starts for the next.
    void answerHead(Run *run, const YtdlpBatchAnswer &answer);
    void armHead(Run *run);
    // Ends the run; its reads not yet answered wait for the next.
    void restart(Run *run);
    void deliver(const Request &request, const YtdlpBatchAnswer &answer);
    // Ends the run and its child at once.
    void retire(Run *run);
    bool wanted(const Request &request) const { return live_.count(request.ticket) > 0; }

    QList<Request> pending_;
    std::map<Run *, std::unique_ptr<Run>> runs_;
    std::set<Ticket> live_; // reads neither answered nor cancelled
    struct Answering {
        QPointer<QObject> context;
        Done done;
        YtdlpBatchAnswer answer;
    };
    std::map<Ticket, Answering> answering_; // answered, to be told from the event loop
    Ticket lastTicket_ = 0;
    int parallel_ = 1;
    int runsStarted_ = 0;
    qsizetype maxOutput_ = DefaultMaxOutput;
    bool startQueued_ = false;
};
