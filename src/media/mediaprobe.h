#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <optional>

class Reporter;

// How long ffmpeg may take to describe a file before it is ended.
constexpr int kProbeTimeLimitMs = 15000;

// Has ffmpeg describe a file (ffmpeg -y -i FileName, no output file), driven
// by the event loop: start() returns at once and finished() comes exactly
// once per start, always from the event loop. A child that has not ended
// within the time limit is ended and its report read as far as it got; one
// that crashed gives no report. ffmpeg ends a description with status 1 ("no
// output file"): that is its normal end here. The child dies with us
// (DieWithUs) and with this object.
class MediaProbe : public QObject {
    Q_OBJECT
public:
    explicit MediaProbe(Reporter &reporter, QObject *parent = nullptr);
    ~MediaProbe() override;

    // An empty program means the default ffmpeg.
    void setProgram(const QString &ffmpegProgram) { program_ = ffmpegProgram; }
    void setTimeLimit(int ms) { timeLimitMs_ = ms; }

    // Throws JobError, after a log line naming the program, when ffmpeg is
    // missing or cannot be started; nothing is signalled then.
    void start(const QString &FileName);

public slots:
    // Ends the child at once: finished(true, {}).
    void cancel();

signals:
    // report: ffmpeg's description, to be read with ReadMediaReport; empty
    // after a crash or a cancel.
    void finished(bool cancelled, const QByteArray &report);

private:
    void ended();

    Reporter &reporter_;
    QString program_;
    int timeLimitMs_ = kProbeTimeLimitMs;
    QString file_;
    QProcess process_;
    QTimer limit_;
    bool timedOut_ = false;
    bool cancelled_ = false;
};

// The pieces of a MediaProbe report; "error" for a line the report lacks.
struct MediaReport {
    QString inputLine;             // the "Input #0" line
    QString duration;              // in whole seconds; "1000" when the report has none
    QString videoLine;             // the last "Video:" line
    QString audioLine;             // the last "Audio:" line
    std::optional<qint32> seconds; // the duration read, when the report has one
};

// Reads a report of MediaProbe, and logs it.
MediaReport ReadMediaReport(Reporter &reporter, const QByteArray &report);
