// The fetch step of a job: one stream through our own transfer; a quality
// found by yt-dlp as a picture-only and a sound-only stream fetched by our
// transfer and merged by ffmpeg, or in a format our transfer does not speak
// (HLS, DASH segments, ...) fetched by yt-dlp.
#include "pipelines/downloadjob.h"

#include "core/errors.h"
#include "media/childprocess.h"
#include "media/ffmpegrunner.h"
#include "media/mediaprobe.h"
#include "pageanalysis/ytdlpextract.h"
#include "pageanalysis/ytdlpformats.h"
#include "pipelines/fetch/ytdlpdownload.h"
#include "pipelines/fetch/ytdlpmerge.h"
#include "pipelines/partrecord.h"
#include "pipelines/transferjob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <algorithm>
#include <memory>

namespace {

// The HTTP status of yt-dlp's error when it names a refusal that a fresh
// address may cure (403, 410); 0 otherwise.
int RefusalStatus(const QString &error) {
    for (const int status : {403, 410})
        if (error.contains(QStringLiteral("HTTP Error %1").arg(status)))
            return status;
    return 0;
}

} // namespace

void DownloadJob::fetch() {
    if (stopIfCancelled())
        return;
    if (keepsPartials() && CompleteOnDisk(fileIn_)) {
        // An earlier attempt fetched it and stopped in a later step.
        reporter_.transferLog(QStringLiteral("The download was complete after an earlier attempt: "
                                             "it is not fetched again"));
        fetched();
        return;
    }
    const Next done = [this] { fetched(); };
    if (!request_.pick) {
        transfer(QString::fromUtf8(request_.quality.url), fileIn_, nullptr, done);
        return;
    }
    const YtdlpQuality &quality = request_.pick->quality;
    if (!quality.audio && ForOwnTransfer(quality.video))
        transfer(QString::fromUtf8(quality.video.url), fileIn_, &quality.video, done);
    else if (quality.audio && ForOwnTransfer(quality.video) && ForOwnTransfer(*quality.audio))
        fetchPair();
    else
        fetchByYtdlp();
}

QString DownloadJob::keptDownload(const QString &ext) const {
    const QString folder = QDir(request_.partialFolder).absolutePath();
    if (!QDir().mkpath(folder))
        throw JobError((QStringLiteral("cannot make the folder for partial downloads ") + folder)
                           .toStdString());
    return folder + QStringLiteral("/download") + ext;
}

void DownloadJob::recordComplete(const QString &path) {
    QString error;
    if (!RecordComplete(path, &error))
        reporter_.log(QStringLiteral("The download cannot be kept for a later attempt: ") + error);
}

void DownloadJob::removeKept() {
    if (!keepsPartials())
        return;
    // Every name the job's steps use in the folder starts so: the download,
    // its pair's parts, yt-dlp's files, their part files and records.
    QDir folder(request_.partialFolder);
    for (const QFileInfo &file :
         folder.entryInfoList({QStringLiteral("download*")}, QDir::Files | QDir::Hidden))
        QFile::remove(file.absoluteFilePath());
}

void DownloadJob::transfer(const QString &url, const QString &target, const YtdlpStream *stream,
                           Next next) {
    reporter_.setPhase(JobPhase::Downloading);
    reporter_.job().statusSuffix = QStringLiteral("% Downloading file...");
    TransferOptions options = request_.transfer;
    options.keepPartial = keepsPartials();
    if (stream) {
        options.headersFor = [headerSource = *stream](const QUrl &address) {
            return HeadersFor(headerSource, address);
        };
        options.requestBytes = stream->chunkSize;
    }
    auto *job = new TransferJob(url, target, options, this);
    connect(&token_, &CancelToken::cancelled, job, &TransferJob::cancel);
    connect(job, &TransferJob::progress, this, &DownloadJob::transferProgress);
    connect(job, &TransferJob::retrying, this,
            [this](const QString &line) { reporter_.transferLog(line); });
    connect(job, &TransferJob::finished, this,
            [this, job, url, target, stream, next = std::move(next)](const JobResult &result) {
                job->deleteLater();
                switch (result.status) {
                case JobResult::Status::Cancelled:
                    finish(result);
                    return;
                case JobResult::Status::Failed:
                    if (const int status = job->refusedStatus();
                        stream && !extractedAgain_ && (status == 403 || status == 410)) {
                        extractAgain(*stream, status, target, next);
                        return;
                    }
                    fail(result.kind, QStringLiteral("transfer of ") + url +
                                          QStringLiteral(" failed: ") + result.error);
                    return;
                case JobResult::Status::Done:
                    break;
                }
                if (stopIfCancelled())
                    return;
                if (job->lengthDeclared())
                    step(next);
                else
                    step([&] { checkMedia(url, target, next); });
            });
    job->start();
}

void DownloadJob::checkMedia(const QString &url, const QString &target, const Next &next) {
    // A body of undeclared length can end early unnoticed (a broken chunk
    // size reads as its end): it is kept only when ffmpeg reads it as media.
    probe(target, [this, url, next](const QByteArray &report) {
        if (ReadMediaReport(reporter_, report).inputLine == QLatin1String("error"))
            fail(CauseKind::Server, QStringLiteral("the server did not declare the length of ") +
                                        url +
                                        QStringLiteral(", and what arrived is not media ffmpeg "
                                                       "can read"));
        else
            next();
    });
}

void DownloadJob::transferProgress(qint64 received, qint64 total) {
    reporter_.transferProgress(received, total);
    // Nothing without a declared length.
    if (total <= 0)
        return;
    if (!span_.on) {
        showProgress(int((100 * received) / total));
        return;
    }
    const qint64 whole = span_.before + total + span_.after;
    const int percent = int((100 * (span_.before + received)) / whole);
    span_.reached = std::clamp(percent, span_.reached, 100);
    showProgress(span_.reached);
}

void DownloadJob::showProgress(int percent) {
    // The window's progress rule: the status shows the bar's previous position.
    reporter_.setStatus(PercentStatus(reporter_.job().percent, reporter_.job().statusSuffix));
    ShowPercent(reporter_, percent);
}

void DownloadJob::fetchPair() {
    const YtdlpQuality &quality = request_.pick->quality;
    const QString video = fileIn_ + QStringLiteral(".video");
    const QString audio = fileIn_ + QStringLiteral(".audio");
    if (!keepsPartials()) {
        temporaries_.add(video);
        temporaries_.add(audio);
    }
    // One bar over both streams when the sound's size is known beforehand.
    span_ = {quality.audio->size > 0, 0, std::max<qint64>(quality.audio->size, 0), 0};
    transfer(QString::fromUtf8(quality.video.url), video, &quality.video, [this, video, audio] {
        const YtdlpStream &sound = current(*request_.pick->quality.audio);
        span_.before = QFileInfo(video).size();
        span_.after = 0;
        transfer(QString::fromUtf8(sound.url), audio, &sound,
                 [this, video, audio] { merge(video, audio); });
    });
}

void DownloadJob::merge(const QString &video, const QString &audio) {
    auto *ffmpeg = new QProcess(this);
    auto errors = std::make_shared<QByteArray>();
    connect(&token_, &CancelToken::cancelled, ffmpeg, &QProcess::kill);
    connect(ffmpeg, &QProcess::readyReadStandardError, this,
            [ffmpeg, errors] { *errors = (*errors + ffmpeg->readAllStandardError()).right(2000); });
    const auto ended = [this, ffmpeg, errors, video, audio] {
        ffmpeg->deleteLater();
        const bool merged = ffmpeg->exitStatus() == QProcess::NormalExit && ffmpeg->exitCode() == 0;
        // Kept parts stay until their merge is recorded: a later attempt merges again.
        if (merged && keepsPartials())
            recordComplete(fileIn_);
        if (merged || !keepsPartials()) {
            for (const QString &part : {video, audio}) {
                QFile::remove(part);
                QFile::remove(RecordPath(part));
            }
        }
        if (stopIfCancelled())
            return;
        if (merged) {
            step([this] { fetched(); });
            return;
        }
        const QString said = QString::fromUtf8(*errors).trimmed().section(QLatin1Char('\n'), -1);
        const QString cause = QStringLiteral("ffmpeg could not merge the picture and the sound: ") +
                              (said.isEmpty() ? ffmpeg->errorString() : said);
        fail(SystemCauseIn(cause, CauseKind::Tool), cause);
    };
    connect(ffmpeg, &QProcess::finished, this, ended);
    connect(ffmpeg, &QProcess::errorOccurred, this, [ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended();
    });
    DieWithUs(*ffmpeg);
    ffmpeg->start(runner_.program(), MergeArguments(video, audio, fileIn_));
}

void DownloadJob::fetchByYtdlp() {
    const YtdlpPick &pick = *request_.pick;
    reporter_.setPhase(JobPhase::Downloading);
    reporter_.job().statusSuffix = QStringLiteral("% Downloading file...");
    const QFileInfo in(fileIn_);
    auto *download = new YtdlpDownload(this);
    connect(&token_, &CancelToken::cancelled, download, &YtdlpDownload::cancel);
    connect(download, &YtdlpDownload::logLine, this,
            [this](const QString &line) { reporter_.log(line); });
    connect(download, &YtdlpDownload::progress, this, &DownloadJob::showProgress);
    connect(
        download, &YtdlpDownload::finished, this,
        [this, download, formats = pick.quality.formatSpec()](const YtdlpDownloadResult &end) {
            download->deleteLater();
            switch (end.status) {
            case YtdlpStatus::Cancelled:
                finish(JobResult::cancelled());
                return;
            case YtdlpStatus::Failed: {
                if (const int status = RefusalStatus(end.error); status != 0 && !extractedAgain_) {
                    extractAgainForYtdlp(status);
                    return;
                }
                const QString cause = QStringLiteral("yt-dlp could not download format ") +
                                      QString::fromUtf8(formats) + QStringLiteral(": ") + end.error;
                fail(SystemCauseIn(cause, CauseKind::Tool), cause);
                return;
            }
            case YtdlpStatus::Done:
                break;
            }
            QFile::remove(fileIn_);
            if (!QFile::rename(end.path, fileIn_)) {
                QFile::remove(end.path);
                fail(CauseKind::Internal,
                     QStringLiteral("cannot move yt-dlp's download to ") + fileIn_);
                return;
            }
            if (keepsPartials())
                recordComplete(fileIn_);
            step([this] { fetched(); });
        });
    // The stem differs from every temporary name of the job ("tinN.EXT"),
    // and from one attempt to the next it stays: yt-dlp continues its own
    // part files.
    download->start({freshInfo_.isEmpty() ? pick.infoJson : freshInfo_, pick.quality.video.formatId,
                     pick.quality.audio ? pick.quality.audio->formatId : QByteArray(),
                     pick.quality.container, in.absolutePath(),
                     in.completeBaseName() + QStringLiteral("y"), request_.ytdlp});
}

void DownloadJob::extractAgainForYtdlp(int status) {
    const YtdlpPick &pick = *request_.pick;
    readPageAgain(QString::fromUtf8(pick.quality.formatSpec()), status,
                  [this](const QJsonObject &video) {
                      const YtdlpQuality &quality = request_.pick->quality;
                      for (const QByteArray &id :
                           {quality.video.formatId,
                            quality.audio ? quality.audio->formatId : quality.video.formatId})
                          if (!fresh_.count(id))
                              return false;
                      freshInfo_ = QJsonDocument(video).toJson(QJsonDocument::Compact);
                      fetchByYtdlp();
                      return true;
                  });
}

const YtdlpStream &DownloadJob::current(const YtdlpStream &stream) const {
    const auto fresh = fresh_.find(stream.formatId);
    return fresh == fresh_.end() ? stream : fresh->second;
}

void DownloadJob::extractAgain(const YtdlpStream &refused, int status, const QString &target,
                               Next next) {
    readPageAgain(QString::fromUtf8(refused.formatId), status,
                  [this, id = refused.formatId, target, next](const QJsonObject &) {
                      const auto fresh = fresh_.find(id);
                      if (fresh == fresh_.end() || !ForOwnTransfer(fresh->second))
                          return false;
                      transfer(QString::fromUtf8(fresh->second.url), target, &fresh->second, next);
                      return true;
                  });
}

void DownloadJob::readPageAgain(const QString &formats, int status,
                                std::function<bool(const QJsonObject &video)> resume) {
    extractedAgain_ = true;
    const QJsonObject info = QJsonDocument::fromJson(request_.pick->infoJson).object();
    QString page = info.value(QStringLiteral("webpage_url")).toString();
    if (page.isEmpty())
        page = info.value(QStringLiteral("original_url")).toString();
    const QString refusal = QStringLiteral("the address of format ") + formats +
                            QStringLiteral(" answered ") + QString::number(status);
    if (page.isEmpty()) {
        fail(CauseKind::Server,
             refusal + QStringLiteral(", and yt-dlp's answer names no page to read again"));
        return;
    }
    reporter_.log(QStringLiteral("The ") + refusal +
                  QStringLiteral(" (stream addresses expire): yt-dlp reads the page again"));
    auto *extract = new YtdlpExtract(this);
    extract->setUserOptions(request_.ytdlp);
    connect(&token_, &CancelToken::cancelled, extract, &YtdlpExtract::cancel);
    connect(extract, &YtdlpExtract::logLine, this,
            [this](const QString &line) { reporter_.log(line); });
    connect(extract, &YtdlpExtract::finished, this,
            [this, extract, refusal, id = info.value(QStringLiteral("id")),
             resume = std::move(resume)](const YtdlpExtractResult &end) {
                extract->deleteLater();
                // Only the token cancels the extraction.
                if (stopIfCancelled())
                    return;
                if (end.status != YtdlpStatus::Done) {
                    const QString cause =
                        refusal + QStringLiteral(", and yt-dlp could not read the page again: ") +
                        end.error;
                    fail(SystemCauseIn(cause, CauseKind::Tool), cause);
                    return;
                }
                // A page of several videos answers with all of them: ours by its id.
                QJsonObject video = end.info;
                for (const YtdlpEntry &entry : ReadYtdlpEntries(end.info))
                    if (entry.complete && entry.info.value(QStringLiteral("id")) == id)
                        video = entry.info;
                for (const QJsonValue &format : YtdlpFormats(video))
                    if (const std::optional<YtdlpStream> stream =
                            ReadYtdlpStream(format.toObject()))
                        fresh_[stream->formatId] = *stream;
                if (!resume(video))
                    fail(CauseKind::NoVideo,
                         refusal + QStringLiteral(", and the page no longer offers it"));
            });
    extract->start(page);
}
