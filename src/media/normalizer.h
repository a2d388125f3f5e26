#pragma once

#include "core/jobprogress.h"
#include "core/reporter.h"
#include "media/normalizework.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

// Brings the audio ffmpeg decoded to level by the task's mode and encodes it
// once, or measures and tags it (ReplayGain), as a job: start() returns at once, the decoding,
// scaling and encoding (NormalizeAudio) run on a thread of the job's own, and finished() tells the
// end once. Progress reaches the Reporter on the GUI thread only.
class Normalizer : public QObject {
    Q_OBJECT
public:
    explicit Normalizer(Reporter &reporter, QObject *parent = nullptr);
    // Cancels a running normalisation and waits for its thread: lame has
    // ended and no partial file is left when it returns.
    ~Normalizer() override;

    // The lame executable; by default the one beside the program, else on PATH.
    void setLameProgram(const QString &path) { lame_ = path; }
    // The ffmpeg that encodes the rows that are neither MP3 nor WAV.
    void setFfmpegProgram(const QString &path) { ffmpeg_ = path; }

    // Advances the step, shows "STATUS: Normalizando", then the progress
    // ("STATUS: " + previous position + "% Normalizing audio...") on progress,
    // which must outlive the run. The task's lame and ffmpeg are this
    // normaliser's. The output goes to a temporary name (task.output; WAV:
    // "aoun.wav" in the same folder; ReplayGain: the input, tagged), which the
    // result names; on cancel or failure that names no existing file.
    // Failures are logged with their cause. Ignored while a run goes on.
    void start(NormalizeTask task, JobProgress &progress);

    // Stops a running normalisation between two blocks, waits for its thread
    // (lame ended, partial output removed) and finishes it as Cancelled.
    void cancel();

    bool running() const { return worker_ != nullptr; }

signals:
    // Once per start(), on the GUI thread.
    void finished(const NormalizeResult &result);

private:
    // Runs fn on the GUI thread unless the run it belongs to has ended since.
    template <typename Fn> void post(quint64 run, Fn fn);
    void showBlock();
    void workerEnded();
    // Stops the thread and waits for it; what it was doing is abandoned.
    void stopWorker();
    void end(const NormalizeResult &result);

    Reporter &reporter_;
    JobProgress *progress_ = nullptr; // the running normalisation's
    QString lame_;
    QString ffmpeg_;
    std::unique_ptr<QThread> worker_;
    std::atomic_bool cancelled_{false};
    std::atomic_int percent_{0};        // of the block the worker finished last
    std::atomic_bool blockShown_{true}; // false while an update waits for the GUI thread
    NormalizeResult result_;            // written by the worker, read once it has been joined
    quint64 run_ = 0; // tells the updates of a cancelled run from the current one's
};
