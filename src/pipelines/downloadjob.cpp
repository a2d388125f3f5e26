#include "pipelines/downloadjob.h"

#include "core/errors.h"
#include "core/fileutil.h"
#include "core/stagedcopies.h"
#include "core/userinfo.h"
#include "media/ffmpegcommand.h"
#include "media/ffmpegrunner.h"
#include "media/mediaprobe.h"
#include "pipelines/audioplan.h"
#include "pipelines/coverfetch.h"
#include "pipelines/formattable.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <exception>
#include <utility>

DownloadJob::DownloadJob(Reporter &reporter, FfmpegRunner &runner, DownloadRequest request,
                         QObject *parent)
    : QObject(parent), reporter_(reporter), progress_(reporter), runner_(runner),
      request_(std::move(request)) {}

DownloadJob::~DownloadJob() {
    halt();
}

void DownloadJob::start() {
    RemoveDeadStagedCopies(request_.folder);
    step([this] {
        prepare();
        fetch();
    });
}

void DownloadJob::cancel() {
    token_.fire();
}

void DownloadJob::prepare() {
    JobState &job = reporter_.job();
    const bool audio = request_.kind == DownloadRequest::Kind::Audio;
    const int row = request_.row;
    job.audio = request_.audio;
    AudioPlan plan;
    const FormatRow *format = nullptr;
    if (audio) {
        format = row >= 0 && row < kAudioRowCount ? &AudioRow(row) : nullptr;
        plan = PlanAudio(row, request_.normalize, job.audio);
        converts_ = true;
        normalize_ = plan.normalize;
        job.stepCount = normalize_ ? 3 : 2;
    } else {
        converts_ = row > 0 && row < kVideoRowCount;
        format = converts_ ? &VideoRow(row) : nullptr;
        job.stepCount = converts_ ? 2 : 1;
    }
    job.step = 0;
    job.percent = 0;
    job.audioRow = audio ? row : -1;
    AdvanceStep(reporter_);
    job.finalFile.clear();
    job.convertedFile.clear();
    job.normalize = false;
    job.encodePending = plan.decodeFirst;
    job.encodeOptions = format ? QString::fromLatin1(format->arguments) : QString();

    QString folder = request_.folder;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString fileName = QFileInfo(request_.fileName).fileName();
    const QString stem = WithoutExtension(fileName);
    const QString downloadExt = fileName.mid(stem.size());
    const QString ext = format ? QString::fromLatin1(format->extension) : QString();
    options_ = audio ? plan.conversionOptions
                     : (format ? QString::fromLatin1(format->arguments) : QString());
    job.tags = tagsOf(stem);
    // ffmpeg tags what it encodes itself; what the normaliser encodes it tags then.
    metadata_ = job.audio.tags && converts_ && !plan.decodeFirst ? MetadataArguments(job.tags)
                                                                 : QStringList();

    const QString tempFolder = PrivateTempFolder();
    fileIn_ = keepsPartials()
                  ? keptDownload(downloadExt.toUpper())
                  : temporaries_.make(tempFolder, QStringLiteral("tin"), downloadExt.toUpper());
    // Without an audio row the output has no extension: ffmpeg then refuses
    // it and the run fails.
    finalOut_ = folder + QLatin1Char('/') + stem + (converts_ ? ext : downloadExt);
    if (converts_)
        tempOut_ =
            temporaries_.make(tempFolder, audio ? QStringLiteral("aou") : QStringLiteral("vou"),
                              audio ? plan.convertedExtension : ext);
    if (audio)
        job.normalizedFile = temporaries_.make(tempFolder, QStringLiteral("aoun"), ext);
}

AudioTags DownloadJob::tagsOf(const QString &title) const {
    AudioTags tags;
    tags.title = title;
    // A tag travels with every copy of the file: never with the page's credentials.
    tags.comment = WithoutUserInfo(request_.pageUrl);
    if (!request_.pick)
        return tags;
    // What yt-dlp read from the page: the artist or channel and the day of upload.
    const QJsonObject info = QJsonDocument::fromJson(request_.pick->infoJson).object();
    for (const char *key : {"artist", "creator", "channel", "uploader"}) {
        tags.artist = info.value(QLatin1String(key)).toString();
        if (!tags.artist.isEmpty())
            break;
    }
    const QString day = info.value(QLatin1String("upload_date")).toString();
    if (day.size() == 8)
        tags.date = day.left(4) + QLatin1Char('-') + day.mid(4, 2) + QLatin1Char('-') + day.mid(6);
    if (tags.comment.isEmpty())
        tags.comment = WithoutUserInfo(info.value(QLatin1String("webpage_url")).toString());
    return tags;
}

void DownloadJob::fetched() {
    if (stopIfCancelled())
        return;
    JobState &job = reporter_.job();
    job.normalize = normalize_;
    if (!converts_) {
        keep(fileIn_);
        return;
    }
    // The conversion starts with the probe of what it converts.
    reporter_.setPhase(JobPhase::Converting);
    AdvanceStep(reporter_);
    job.statusSuffix = request_.kind == DownloadRequest::Kind::Audio
                           ? QStringLiteral("% Extracting Audio...")
                           : QStringLiteral("% Converting Video Format...");
    ShowPercent(reporter_, 0);
    startCover();
    probe(fileIn_, [this](const QByteArray &report) { startConversion(report); });
}

void DownloadJob::probe(const QString &path, std::function<void(const QByteArray &report)> then) {
    auto *probe = new MediaProbe(reporter_, this);
    probe->setProgram(runner_.program());
    connect(&token_, &CancelToken::cancelled, probe, &MediaProbe::cancel);
    connect(probe, &MediaProbe::finished, this,
            [this, probe, then = std::move(then)](bool, const QByteArray &report) {
                probe->deleteLater();
                // Only the token cancels the probe.
                if (stopIfCancelled())
                    return;
                step([&] { then(report); });
            });
    probe->start(path);
}

void DownloadJob::startConversion(const QByteArray &report) {
    JobState &job = reporter_.job();
    // Logs the report and keeps the duration.
    const MediaReport media = ReadMediaReport(reporter_, report);
    if (request_.kind == DownloadRequest::Kind::Audio && request_.row == kOriginalAudioRow)
        keepSoundAsIs(media.audioLine);
    job.finalFile = cover_ ? stagedResult() : finalOut_;
    job.convertedFile = tempOut_;
    // The conversion (with its normalisation) is always the job's last step.
    conversion_ = connect(&runner_, &FfmpegRunner::finished, this, &DownloadJob::conversionEnded);
    connect(&token_, &CancelToken::cancelled, this, [this] {
        if (conversion_)
            runner_.cancel();
    });
    runner_.convert(fileIn_, options_, tempOut_, metadata_);
}

void DownloadJob::conversionEnded(const JobResult &result) {
    disconnect(std::exchange(conversion_, {}));
    if (cover_ && result.status == JobResult::Status::Done)
        placeWithCover(result.path);
    // A file the runner has placed is complete: it stays even when Cancel came meanwhile.
    else if (result.status != JobResult::Status::Done && token_.isCancelled())
        finish(JobResult::cancelled());
    else
        finish(result);
}

void DownloadJob::keep(const QString &from) {
    reporter_.setPhase(JobPhase::Placing);
    QString error;
    const QString finalPath = MoveToFreeName(from, finalOut_, &error);
    if (finalPath.isEmpty()) {
        reporter_.log(error);
        fail(CauseKind::Local, error);
        return;
    }
    finish(JobResult::done(finalPath, error));
}

void DownloadJob::step(const Next &body) {
    try {
        body();
    } catch (const std::exception &error) {
        fail(KindOf(error), QString::fromUtf8(error.what()));
    } catch (...) {
        fail(CauseKind::Internal, QStringLiteral("an unexpected failure"));
    }
}

bool DownloadJob::stopIfCancelled() {
    if (!token_.isCancelled())
        return false;
    finish(JobResult::cancelled());
    return true;
}

void DownloadJob::fail(CauseKind kind, const QString &cause) {
    finish(JobResult::failed(kind, cause));
}

void DownloadJob::finish(const JobResult &result) {
    if (finished_)
        return;
    finished_ = true;
    disconnect(std::exchange(conversion_, {}));
    if (cover_)
        cover_->abandon();
    temporaries_.removeAll();
    if (result.status == JobResult::Status::Done)
        removeKept();
    // From the event loop, so a caller of start() or cancel() never sees the
    // end inside its own call.
    QMetaObject::invokeMethod(
        this, [this, result] { emit finished(result); }, Qt::QueuedConnection);
}

void DownloadJob::halt() {
    if (conversion_) {
        disconnect(std::exchange(conversion_, {}));
        runner_.cancel();
    }
    // The steps under way end before their files go; none of them reports back.
    for (QObject *child : findChildren<QObject *>(Qt::FindDirectChildrenOnly)) {
        child->disconnect(this);
        delete child;
    }
    temporaries_.removeAll();
}
