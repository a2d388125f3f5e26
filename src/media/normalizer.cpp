#include "media/normalizer.h"

#include "core/fileutil.h"
#include "core/reporter.h"
#include "media/ffmpegcommand.h"

#include <QFile>
#include <QThread>

#include <exception>

Normalizer::Normalizer(Reporter &reporter, QObject *parent)
    : QObject(parent), reporter_(reporter), lame_(FindProgram(QStringLiteral("lame"))),
      ffmpeg_(DefaultFfmpeg()) {}

Normalizer::~Normalizer() {
    stopWorker();
}

template <typename Fn> void Normalizer::post(quint64 run, Fn fn) {
    QMetaObject::invokeMethod(
        this,
        [this, run, fn = std::move(fn)] {
            if (run == run_)
                fn();
        },
        Qt::QueuedConnection);
}

void Normalizer::start(NormalizeTask task, JobProgress &progress) {
    if (worker_)
        return;
    progress_ = &progress;
    reporter_.setPhase(JobPhase::Normalising);
    progress.advance();
    progress.setSuffix(QStringLiteral("% Normalizing audio..."));
    reporter_.setStatus(QStringLiteral("STATUS: Normalizando"));

    task.lame = lame_;
    task.ffmpeg = ffmpeg_;
    const quint64 run = ++run_;
    cancelled_ = false;
    blockShown_ = true;
    result_ = {};
    // A thread of the job's own, not a pooled one: lame is started from it,
    // and a child is killed when the thread that started it ends.
    worker_.reset(QThread::create([this, task, run] {
        const NormalizeEvents events{
            [this, run](const QString &line) { post(run, [this, line] { reporter_.log(line); }); },
            [this, run](int percent) {
                percent_ = percent;
                // One update waits at most: a worker faster than the window
                // never buries Cancel under a queue of stale ones.
                if (!blockShown_.exchange(false))
                    return;
                post(run, [this] { showBlock(); });
            },
            [this, run] { post(run, [this] { progress_->setBar(100); }); },
        };
        try {
            result_ = NormalizeAudio(task, cancelled_, events);
        } catch (const std::exception &e) {
            result_ = {JobResult::Status::Failed, QString::fromUtf8(e.what()), {}};
        }
        post(run, [this] { workerEnded(); });
    }));
    worker_->start();
}

void Normalizer::showBlock() {
    blockShown_ = true;
    const quint64 run = run_;
    // The status shows the percentage of the block shown before, the bar this one's.
    progress_->showStatus(progress_->percent());
    if (run == run_) // not cancelled by whoever shows the status
        progress_->setBar(percent_);
}

void Normalizer::workerEnded() {
    worker_->wait(); // it has just posted this as its last act
    worker_.reset();
    end(result_);
}

void Normalizer::cancel() {
    if (!worker_)
        return;
    stopWorker();
    end({JobResult::Status::Cancelled, {}, result_.path});
}

void Normalizer::stopWorker() {
    if (!worker_)
        return;
    cancelled_ = true;
    worker_->wait();
    worker_.reset();
    ++run_; // what the thread posted before it saw the flag is now out of date
    // It may have completed just before: its result is abandoned all the same.
    if (result_.status == JobResult::Status::Done)
        QFile::remove(result_.path);
}

void Normalizer::end(const NormalizeResult &result) {
    if (result.status == JobResult::Status::Failed)
        reporter_.log(QStringLiteral("Normalizing audio failed: ") + result.cause);
    emit finished(result);
}
