/*
 * Starts ffmpeg without blocking, gathers the tail of its standard error and turns its end into an
 * FfmpegEnd for done, by way of one lambda shared by the two signals that can report an end.
 */
#include "pipelines/fetch/ffmpegcall.h"

#include "core/childprocess.h"

#include <QProcess>

#include <memory>

void RunFfmpeg(QObject *parent, CancelToken &token, const QString &program,
               const QStringList &arguments, const QString &failed,
               std::function<void(const FfmpegEnd &)> done) {
    auto *ffmpeg = new QProcess(parent);
    auto errors = std::make_shared<QByteArray>();
    QObject::connect(&token, &CancelToken::cancelled, ffmpeg, &QProcess::kill);
    // Only the last 2000 bytes are kept, enough for the final line however much ffmpeg writes.
    QObject::connect(ffmpeg, &QProcess::readyReadStandardError, ffmpeg, [ffmpeg, errors] {
        *errors = (*errors + ffmpeg->readAllStandardError()).right(2000);
    });
    const auto ended = [ffmpeg, errors, failed, done = std::move(done)] {
        ffmpeg->deleteLater();
        FfmpegEnd end;
        const bool started = ffmpeg->error() != QProcess::FailedToStart;
        end.ok = started && ffmpeg->exitStatus() == QProcess::NormalExit && ffmpeg->exitCode() == 0;
        if (!end.ok) {
            // After trimming, the last line is taken: "a\nb\n" gives "b".
            const QString said =
                QString::fromUtf8(*errors).trimmed().section(QLatin1Char('\n'), -1);
            end.cause =
                failed + QStringLiteral(": ") + (said.isEmpty() ? ffmpeg->errorString() : said);
            // A missing ffmpeg is the tool's, whatever the system's words for it.
            end.kind = started ? SystemCauseIn(end.cause, CauseKind::Tool) : CauseKind::Tool;
        }
        done(end);
    };
    QObject::connect(ffmpeg, &QProcess::finished, parent, ended);
    // QProcess sends no finished() when the program could not start. Other errors are left out
    // here, since a crash also brings finished() and done would run twice.
    QObject::connect(ffmpeg, &QProcess::errorOccurred, parent,
                     [ended](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             ended();
                     });
    DieWithUs(*ffmpeg);
    ffmpeg->start(program, arguments);
}
