#pragma once

#include "core/jobresult.h"
#include "media/ffmpegprogress.h"
#include "media/ffmpegtail.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringDecoder>
#include <QTimer>

#include <memory>

class JobProgress;
class Reporter;

// One conversion: ffmpeg -y -i <input> <options split on blanks> <extra>
// <output>; extra holds whole arguments (-metadata title=...).
struct Conversion {
    QString input;
    QString options;
    QString output; // a temporary name, made afresh (CreateFreshFile) before ffmpeg starts
    QStringList extra = {};
    qint32 duration = 0; // the input's length in whole seconds, as the probe read it
};

// Runs one ffmpeg conversion at a time as a hidden child process and follows
// it through the child's signals: its merged output goes into the log in
// chunks of what arrived within 100 ms, the reported time becomes the
// percentage of the status line and the bar, and once the child has ended the
// run is decided (success: "muxing overhead" in the output and a normal exit
// with status 0). Each run ends with one finished(JobResult). The front end is never
// reset from here: it resets itself from the job's result. The child dies
// with us (DieWithUs).
class FfmpegRunner : public QObject {
    Q_OBJECT
public:
    explicit FfmpegRunner(Reporter &reporter, QObject *parent = nullptr);
    ~FfmpegRunner() override;

    void setProgram(const QString &ffmpegPath);
    QString program() const;

    // Starts the conversion and returns at once; its percentage goes to
    // progress, which must outlive the run. Throws JobError when the output
    // cannot be made, ffmpeg is missing or cannot be started, or when a run
    // has not ended yet.
    void convert(const Conversion &conversion, JobProgress &progress);

    // True from convert until finished.
    bool running() const;

    // Ends the run: the child (terminate, kill after a wait) and the run's
    // partial output. The run ends Cancelled
    // before this returns; no verdict is logged.
    void cancel();

    // Progress position of the current run in seconds, the input's length
    // as the run knows it now, and its output tail.
    qint32 progressSeconds() const { return progressSeconds_; }
    qint32 duration() const { return duration_; }
    const QByteArray &outputTail() const { return tail_.text(); }

signals:
    // ffmpeg's verdict on the run.
    void converted(bool success);
    // After the verdict: Done with the output; Failed (of kind Conversion)
    // with the cause the log ends with.
    void finished(const JobResult &result);

private:
    void readOutput();
    void handleProgress(const QString &chunk);
    void childEnded();
    void childFailed(QProcess::ProcessError error);
    // Why a run failed, in plain words, with ffmpeg's own error line.
    QString failureCause() const;
    void fail(const QString &cause);
    void finish(JobResult result);
    void endChild();

    Reporter &reporter_;
    QString program_;
    std::unique_ptr<QProcess> process_; // the run's child
    // ffmpeg writes a line in several pieces: what arrives within this single
    // shot of the first piece is read as one chunk, so log lines stay whole
    // and the short-chunk rule keeps its meaning. Started by the output only.
    QTimer gather_;
    OutputTail tail_;
    qint32 progressSeconds_ = 0;
    qint32 duration_ = 0;
    JobProgress *progress_ = nullptr; // the running conversion's
    QStringDecoder decoder_{QStringDecoder::Utf8};
    QString output_; // what the current run writes; removed when it is cancelled
    bool running_ = false;
};
