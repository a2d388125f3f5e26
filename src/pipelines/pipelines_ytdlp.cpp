// The fetch steps of a quality found by yt-dlp: a picture-only and a
// sound-only stream fetched by our transfer and merged by ffmpeg, or a format
// our transfer does not speak (HLS, DASH segments, ...) fetched by yt-dlp.
#include "pipelines/pipelines.h"

#include "core/errors.h"
#include "media/ffmpegrunner.h"
#include "pageanalysis/ytdlpdownload.h"
#include "pageanalysis/ytdlpmerge.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

// Fetches the two streams one after the other and merges them into FileIn. The caller must have
// checked that quality.audio is set.
void Pipelines::fetchPair(const YtdlpQuality &quality, const QString &FileIn) {
    const QString video = FileIn + QStringLiteral(".video");
    const QString audio = FileIn + QStringLiteral(".audio");
    // Listed before the first byte arrives, so a failure in either transfer removes both.
    temporaries_ << video << audio;
    transfer(QString::fromUtf8(quality.video.url), video, &quality.video);
    // The plain return leaves clean-up to the entry point, which checks the same flag after fetch.
    if (reporter_.job().Cancelado)
        return;
    transfer(QString::fromUtf8(quality.audio->url), audio, &*quality.audio);
    if (reporter_.job().Cancelado)
        return;

    QProcess ffmpeg;
    QByteArray errors;
    // Declared last and so destroyed first: as the context of the connections it cuts them before
    // errors and ffmpeg go. Its nested run also lets Cancel be called during the merge.
    QEventLoop loop;
    // Keeps the last 2000 bytes only: 1900 held and 300 new drop the oldest 200. ffmpeg's closing
    // lines, which name the cause, survive.
    QObject::connect(&ffmpeg, &QProcess::readyReadStandardError, &loop,
                     [&] { errors = (errors + ffmpeg.readAllStandardError()).right(2000); });
    QObject::connect(&ffmpeg, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that cannot start never emits finished, so without this the loop would not end;
    // after a crash finished still comes.
    QObject::connect(&ffmpeg, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    merge_ = &ffmpeg;
    ffmpeg.start(runner_.program(), MergeArguments(video, audio, FileIn));
    loop.exec();
    merge_ = nullptr;
    QFile::remove(video);
    QFile::remove(audio);
    // Looked at before the exit status, since a killed ffmpeg would otherwise be reported as a
    // failed merge.
    if (reporter_.job().Cancelado || reporter_.job().FCancel)
        throw CancelAbort();
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        // The last line of what ffmpeg wrote; when it wrote nothing, Qt's own error text stands
        // in.
        const QString cause = QString::fromUtf8(errors).trimmed().section(QLatin1Char('\n'), -1);
        throw JobError("ffmpeg could not merge the picture and the sound: " +
                       (cause.isEmpty() ? ffmpeg.errorString() : cause).toStdString());
    }
}

// Waits in a nested event loop until yt-dlp ends, then puts its file at FileIn, so the later steps
// see the same as after our own transfer.
void Pipelines::fetchByYtdlp(const YtdlpPick &pick, const QString &FileIn) {
    JobState &job = reporter_.job();
    if (job.FCancel)
        throw CancelAbort();
    job.Status2 = QStringLiteral("% Downloading file...");
    reporter_.setDownloadEnabled(false);

    const QFileInfo in(FileIn);
    YtdlpDownload download;
    YtdlpDownloadResult result;
    QEventLoop loop;
    QObject::connect(&download, &YtdlpDownload::logLine, &loop,
                     [this](const QString &line) { reporter_.log(line); });
    QObject::connect(&download, &YtdlpDownload::progress, &loop, [this](int percent) {
        // The window's progress rule: the status shows the bar's previous position.
        reporter_.setStatus(QStringLiteral("STATUS: ") + QString::number(reporter_.position()) +
                            reporter_.job().Status2);
        reporter_.setPosition(percent);
    });
    QObject::connect(&download, &YtdlpDownload::finished, &loop,
                     [&](const YtdlpDownloadResult &end) {
                         // Copied, because the reference is only good during the signal and the
                         // result is read after the loop.
                         result = end;
                         loop.quit();
                     });
    // Set before the start so that Cancel can reach the download from its first moment.
    ytdlp_ = &download;
    // The stem differs from every temporary name of the job ("tinN.EXT").
    download.start({pick.infoJson, pick.quality.formatSpec(), pick.quality.container,
                    in.absolutePath(), in.completeBaseName() + QStringLiteral("y")});
    loop.exec();
    ytdlp_ = nullptr;

    switch (result.status) {
    case YtdlpStatus::Cancelled:
        throw CancelAbort();
    case YtdlpStatus::Failed:
        throw JobError("yt-dlp could not download format " +
                       pick.quality.formatSpec().toStdString() + ": " + result.error.toStdString());
    case YtdlpStatus::Done:
        break;
    }
    // QFile::rename does not overwrite, so a file already at FileIn has to go first.
    QFile::remove(FileIn);
    if (!QFile::rename(result.path, FileIn)) {
        // This path is not in temporaries_, so nobody else here would remove it.
        QFile::remove(result.path);
        throw JobError("cannot move yt-dlp's download to " + FileIn.toStdString());
    }
}
