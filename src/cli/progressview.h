#pragma once

#include "cli/transfermeter.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

// How a job's progress shows on standard error. On a terminal: one line
// rewritten in place with the step, the status text, a bar and, during a
// transfer, bytes, speed and time left. Elsewhere (a pipe, a log file): one
// plain line each time the step or the status text changes.
class ProgressView {
public:
    explicit ProgressView(std::FILE *out, bool terminal);

    void setStep(const QString &caption);
    void setStatus(const QString &text);
    void setBar(int percent);
    void setTransfer(qint64 received, qint64 total);

    // A line of its own (a notice, an error), printed above the progress line.
    void message(const QString &text);

    // Clears the progress line; the next update starts a new one.
    void finish();

    // The job's last word (its final status text) on a line of its own; in
    // plain mode not again when it was the last line printed.
    void conclude(const QString &statusText);

private:
    void redraw(bool force);
    QString terminalLine(int columns) const;
    void write(const QString &text);

    std::FILE *out_;
    bool terminal_;
    QString step_;
    QString status_;
    QString printedStatus_; // plain mode: the status text of the last line printed
    int percent_ = 0;
    TransferMeter meter_;
    QElapsedTimer sinceDraw_;
    bool drawn_ = false;
};
