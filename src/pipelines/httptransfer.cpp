/*
 * Makes an asynchronous TransferJob look like a blocking call. Get connects the job's signals to
 * the reporter, waits in a local event loop, and turns the stored result into a plain return or an
 * exception.
 */
#include "pipelines/httptransfer.h"

#include "core/errors.h"
#include "pipelines/transferjob.h"

#include <QEventLoop>

HttpTransfer::HttpTransfer(Reporter &reporter, TransferOptions options)
    : reporter_(reporter), options_(options) {}

void HttpTransfer::HttpWork(qint64 received, qint64 total) {
    if (total <= 0)
        return;
    // Integer division rounds down: 50 of 200 bytes gives 25, and 199 of 200 gives 99.
    const int percent = int((100 * received) / total);
    reporter_.setStatus(QStringLiteral("STATUS: ") + QString::number(reporter_.position()) +
                        reporter_.job().Status2);
    reporter_.setPosition(percent);
}

void HttpTransfer::cancel() {
    if (job_)
        job_->cancel();
}

void HttpTransfer::Get(const QString &url, const QString &target) {
    if (reporter_.job().FCancel)
        throw CancelAbort();
    TransferJob job(url, target, options_);
    JobResult result;
    bool ended = false;
    QEventLoop loop;
    QObject::connect(&job, &TransferJob::progress, &loop, [this](qint64 received, qint64 total) {
        reporter_.transferProgress(received, total);
        HttpWork(received, total);
    });
    QObject::connect(&job, &TransferJob::retrying, &loop,
                     [this](const QString &line) { reporter_.transferLog(line); });
    QObject::connect(&job, &TransferJob::finished, &loop, [&](const JobResult &value) {
        result = value;
        ended = true;
        loop.quit();
    });
    // Lets cancel() reach the job while the loop below runs.
    job_ = &job;
    job.start();
    // The job may finish inside start(); quit() has no effect on a loop that is not running yet,
    // so exec() would then wait for a signal already sent.
    if (!ended)
        loop.exec();
    job_ = nullptr;
    // Read before the switch, so the value is stored even when Get throws.
    lengthDeclared_ = job.lengthDeclared();

    switch (result.status) {
    case JobResult::Status::Done:
        return;
    case JobResult::Status::Cancelled:
        throw CancelAbort();
    case JobResult::Status::Failed:
        break;
    }
    throw JobError("transfer of " + url.toStdString() + " failed: " + result.error.toStdString());
}
