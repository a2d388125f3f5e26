#pragma once

#include "cli/progressview.h"
#include "core/reporter.h"

#include <QStringList>

// The command line's side of the Reporter interface: the engine's status
// texts, steps, bar and byte counts go to the progress view on standard
// error; the log is kept (its last lines explain a failure); the "failure"
// box becomes a line on standard error.
class CliReporter : public Reporter {
public:
    explicit CliReporter(ProgressView &view);

    int audioRow = -1; // the chosen audio format row

    QString lastStatus() const { return status_; }
    // The last line the engine logged that says something: for a failed
    // conversion or normalisation, usually ffmpeg's or our own reason.
    QString lastLogLine() const;

    JobState &job() override { return state_; }
    void setStatus(const QString &text) override;
    int position() const override { return position_; }
    void setPosition(int value) override;
    int maximum() const override { return maximum_; }
    void setMaximum(int value) override;
    void showStep(const QString &caption) override;
    void log(const QString &line) override;
    void clearUrlCaption() override {}
    void showMessage(const QString &text) override;
    void cancelTexts() override;
    int audioFormatIndex() const override { return audioRow; }
    void transferProgress(qint64 received, qint64 total) override;
    void transferLog(const QString &line) override;

private:
    ProgressView &view_;
    JobState state_;
    QString status_;
    int position_ = 0;
    int maximum_ = 100;
    QStringList log_; // the last entries only
};
