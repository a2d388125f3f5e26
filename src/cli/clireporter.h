#pragma once

#include "cli/progressview.h"
#include "core/jobresult.h"
#include "core/reporter.h"

#include <QList>
#include <QString>

// The command line's side of the Reporter interface: the engine's status
// texts, steps, bar and byte counts go to the progress view on standard
// error; the log is kept (its last lines explain a failure); the "failure"
// box becomes a line on standard error.
class CliReporter : public Reporter {
public:
    explicit CliReporter(ProgressView &view);

    QString lastStatus() const { return status_; }
    // The last line the engine logged that says something (no Detail line):
    // for a failed conversion or normalisation, usually ffmpeg's or our own
    // reason.
    QString lastLogLine() const;

    void setStatus(const QString &text) override;
    void setPosition(int percent) override;
    void showStep(const QString &caption) override;
    void log(const QString &line) override;
    void logAs(LogKind kind, const QString &line) override;
    void showMessage(const QString &text) override;
    void transferProgress(qint64 received, qint64 total) override;
    void transferLog(const QString &line) override;

private:
    ProgressView &view_;
    QString status_;
    struct Entry {
        LogKind kind;
        QString text;
    };
    QList<Entry> log_; // the last entries only
};

// The status a failed download concludes with, as the window words it: the
// conversion's own verdict, or a failure of a step before it.
QString FailureStatus(const JobResult &result);
