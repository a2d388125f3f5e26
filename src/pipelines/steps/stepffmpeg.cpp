#include "pipelines/steps/stepffmpeg.h"

#include "core/canceltoken.h"
#include "core/childprocess.h"
#include "core/reporter.h"

#include <utility>

StepFfmpeg::StepFfmpeg(Reporter &reporter, CancelToken &token, QString ffmpeg, QObject *parent)
    : QObject(parent), reporter_(reporter), token_(token), ffmpeg_(std::move(ffmpeg)) {
    limit_.setSingleShot(true);
}

StepFfmpeg::~StepFfmpeg() {
    stop();
}

void StepFfmpeg::stop() {
    limit_.stop();
    if (process_)
        process_->disconnect(this);
    StopChild(std::move(process_));
}

void StepFfmpeg::run(const QStringList &args, Then then, int limitMs) {
    stop();
    process_ = std::make_unique<QProcess>();
    QProcess *child = process_.get();
    limit_.disconnect();
    connect(&limit_, &QTimer::timeout, child, &QProcess::kill);
    connect(&token_, &CancelToken::cancelled, child, &QProcess::kill);
    // Handed on from the event loop: then() may start the next run, which
    // ends this child's object.
    const auto end = [this, then](bool ok, const QByteArray &out, const QString &said) {
        QMetaObject::invokeMethod(
            this, [then, ok, out, said] { then(ok, out, said); }, Qt::QueuedConnection);
    };
    connect(child, &QProcess::finished, this, [this, child, end] {
        limit_.stop();
        const bool ok = child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0 &&
                        !token_.isCancelled();
        const QString said = QString::fromUtf8(child->readAllStandardError())
                                 .trimmed()
                                 .section(QLatin1Char('\n'), -1);
        end(ok, child->readAllStandardOutput(),
            said.isEmpty() ? QStringLiteral("ffmpeg ended with status %1").arg(child->exitCode())
                           : said);
    });
    connect(child, &QProcess::errorOccurred, this,
            [this, child, end](QProcess::ProcessError error) {
                if (error != QProcess::FailedToStart)
                    return;
                limit_.stop();
                end(false, {}, QStringLiteral("ffmpeg cannot be started: ") + child->errorString());
            });
    DieWithUs(*child);
    child->setStandardInputFile(QProcess::nullDevice());
    reporter_.log(QStringLiteral("ffmpeg ") + args.join(QLatin1Char(' ')));
    limit_.start(limitMs);
    child->start(ffmpeg_, args);
}
