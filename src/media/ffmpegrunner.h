#pragma once

#include "core/jobresult.h"
#include "media/ffmpegprogress.h"
#include "media/ffmpegtail.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringDecoder>
#include <QTimer>

#include <memory>

class Normalizer;
struct NormalizeResult;
class Reporter;

// Runs one ffmpeg conversion at a time as a hidden child process and follows
// it through the child's signals: its merged output goes into the log in
// chunks of what arrived within 100 ms, the reported time becomes the
// percentage of the status line and the bar, and once the child has ended the
// run is decided (success: "muxing overhead" in the output and a normal exit
// with status 0), handed to the normaliser when asked and moved to its final
// name. Each run ends with one finished(JobResult). The front end is never
// reset from here: it resets itself from the job's result. The child dies
// with us (DieWithUs).
class FfmpegRunner : public QObject {
    Q_OBJECT
public:
    explicit FfmpegRunner(Reporter &reporter, QObject *parent = nullptr);
    ~FfmpegRunner() override;

    void setProgram(const QString &ffmpegPath);
    QString program() const;

    // Starts ffmpeg -y -i <input> <options split on blanks> <extra> <output>
    // and returns at once; extra holds whole arguments (-metadata title=...). output is the
    // temporary name the job set in convertedFile; it is made afresh (CreateFreshFile) before
    // ffmpeg starts. Throws JobError when the output cannot be made, ffmpeg is missing or cannot be
    // started, or when a run has not ended yet.
    void convert(const QString &input, const QString &options, const QString &output,
                 const QStringList &extra = {});

    // True from convert until finished.
    bool running() const;

    // Ends the run: the child (terminate, kill after a wait) or the
    // normalisation, and the run's partial output. The run ends Cancelled
    // before this returns; no verdict is logged.
    void cancel();

    // The job that normalises the audio of a run that asks for it
    // (job().normalize); not owned.
    void setNormalizer(Normalizer *normalizer);

    // Progress position of the current run in seconds, and its output tail.
    qint32 progressSeconds() const { return progressSeconds_; }
    const QByteArray &outputTail() const { return tail_.text(); }

signals:
    // ffmpeg's verdict on the run, before any normalisation: the window
    // clears its address caption then.
    void converted(bool success);
    // After the verdict, the normalisation and the move: Done with the final
    // path; Failed (of kind Conversion) with the cause the log ends with.
    void finished(const JobResult &result);

private:
    enum class Phase { Idle, Reading, Normalizing };

    void readOutput();
    void handleProgress(const QString &chunk);
    void childEnded();
    void childFailed(QProcess::ProcessError error);
    void normalized(const NormalizeResult &result);
    // Why a run failed, in plain words, with ffmpeg's own error line.
    QString failureCause() const;
    void fail(const QString &cause);
    void moveToFinal();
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
    QStringDecoder decoder_{QStringDecoder::Utf8};
    QString output_; // what the current run writes; removed when it is cancelled
    Phase phase_ = Phase::Idle;
    QPointer<Normalizer> normalizer_;
};
