#pragma once

#include "media/ffmpegprogress.h"
#include "media/ffmpegtail.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringDecoder>
#include <QTimer>

#include <functional>

class Reporter;

// Runs one ffmpeg conversion at a time as a hidden child process and follows
// it: IdleTimer1 (100 ms) drains the child's merged output into the log, turns
// the reported time into the percentage of the status line and the bar, and,
// once the child has ended, decides the run (success: "muxing overhead" in the
// output and a normal exit with status 0), hands the result to the normaliser
// when asked and moves it to its final name. The child dies with us
// (DieWithUs).
class FfmpegRunner : public QObject {
    Q_OBJECT
public:
    explicit FfmpegRunner(Reporter &reporter, QObject *parent = nullptr);
    ~FfmpegRunner() override;

    // Its enabled state is the runner's: whoever stops it (Cancel, the error
    // handler) stops the reading.
    QTimer IdleTimer1;

    void setProgram(const QString &ffmpegPath);
    QString program() const;

    // Starts ffmpeg -y -i <input> <options split on blanks> <output> and arms
    // IdleTimer1; returns at once. output is the temporary name the job set in
    // FfmpFileIn; it is made afresh (CreateFreshFile) before ffmpeg starts.
    // SDuration, FIndex, St and En are accepted and not used.
    // Throws JobError when the output cannot be made, ffmpeg is missing or
    // cannot be started, or when a run that is still being followed has not
    // ended; an earlier child whose run was abandoned (IdleTimer1 stopped) is
    // ended first.
    void Single_Convert(const QString &input, const QString &options, const QString &output,
                        const QString &SDuration, int FIndex, int St, int En);

    // True from Single_Convert until the run's end has been handled, and while
    // a child process still runs.
    bool running() const;

    // Ends the child (terminate, kill after a short wait) and waits for it;
    // removes the run's partial output. A run cancelled this way ends with
    // runEnded(false, {}); no verdict is logged.
    void cancel();

    // The normalisation hand-off: false on failure; it may point FfmpFileIn at
    // the normalised file and watches FCancel itself.
    using Normalize = std::function<bool()>;
    void setNormalizer(Normalize fn);

    // Progress position of the current run in seconds, and its output tail.
    qint32 ProCount() const { return ProCount_; }
    const QByteArray &TSL() const { return TSL_.text(); }

public slots:
    // The tick: reads what is waiting until the child has ended or FCancel is
    // seen. A tick that arrives while another is inside it returns at once.
    void IdleTimer1Timer();

signals:
    // After the verdict and the move; finalPath is empty on failure and cancel.
    void runEnded(bool success, const QString &finalPath);

private:
    enum class Phase { Idle, Reading, Ending };

    // Each returns false when the runner was destroyed meanwhile (the pending
    // events it lets the front end handle can close the window).
    bool FfmpegProcess(bool &NoMoreOutput);
    bool handleProgress(const QString &chunk);
    bool endOfRun();
    bool normalise();
    // Why a run failed, in plain words, with ffmpeg's own error line.
    QString failureCause() const;
    void moveToFinal(bool resetWhenDone);
    void finish(bool success, const QString &finalPath);
    void endChild();

    Reporter &reporter_;
    QString program_;
    QProcess Process1;
    OutputTail TSL_;
    qint32 ProCount_ = 0;
    QStringDecoder decoder_{QStringDecoder::Utf8};
    QString output_; // what the current run writes; removed when it is cancelled
    Phase phase_ = Phase::Idle;
    bool inTick_ = false;
    Normalize normalizer_;
};
