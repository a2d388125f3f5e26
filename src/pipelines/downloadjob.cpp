#include "pipelines/downloadjob.h"

#include "core/errors.h"
#include "core/fileutil.h"
#include "core/stagedcopies.h"
#include "core/userinfo.h"
#include "media/ffmpegcommand.h"
#include "media/ffmpegrunner.h"
#include "media/mediaprobe.h"
#include "media/normalizer.h"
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

void DownloadJob::setNormalize(bool on) {
    const int row = request_.row;
    const bool admits = request_.kind == DownloadRequest::Kind::Audio && row >= 0 &&
                        row < kAudioRowCount && AudioRow(row).normalizable;
    normalizeNow_ = on && admits;
}

void DownloadJob::prepare() {
    const bool audio = request_.kind == DownloadRequest::Kind::Audio;
    const int row = request_.row;
    AudioPlan plan;
    const FormatRow *format = nullptr;
    if (audio) {
        format = row >= 0 && row < kAudioRowCount ? &AudioRow(row) : nullptr;
        plan = PlanAudio(row, request_.normalize, request_.audio);
        converts_ = true;
        normalizePlanned_ = plan.normalize;
        progress_.setStepCount(normalizePlanned_ ? 3 : 2);
    } else {
        converts_ = row > 0 && row < kVideoRowCount;
        format = converts_ ? &VideoRow(row) : nullptr;
        progress_.setStepCount(converts_ ? 2 : 1);
    }
    progress_.advance();
    normalizeNow_ = false;
    encodePending_ = plan.decodeFirst;
    encodeOptions_ = format ? QString::fromLatin1(format->arguments) : QString();

    QString folder = request_.folder;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString fileName = QFileInfo(request_.fileName).fileName();
    const QString stem = WithoutExtension(fileName);
    const QString downloadExt = fileName.mid(stem.size());
    const QString ext = format ? QString::fromLatin1(format->extension) : QString();
    options_ = audio ? plan.conversionOptions
                     : (format ? QString::fromLatin1(format->arguments) : QString());
    tags_ = tagsOf(stem);
    // ffmpeg tags what it encodes itself; what the normaliser encodes it tags then.
    metadata_ = request_.audio.tags && converts_ && !plan.decodeFirst ? MetadataArguments(tags_)
                                                                      : QStringList();

    const QString tempFolder = PrivateTempFolder();
    download_ = usesPartials()
                    ? partialPath(downloadExt.toUpper())
                    : temporaries_.make(tempFolder, QStringLiteral("tin"), downloadExt.toUpper());
    // Without an audio row the output has no extension: ffmpeg then refuses
    // it and the run fails.
    final_ = folder + QLatin1Char('/') + stem + (converts_ ? ext : downloadExt);
    if (converts_)
        converted_ =
            temporaries_.make(tempFolder, audio ? QStringLiteral("aou") : QStringLiteral("vou"),
                              audio ? plan.convertedExtension : ext);
    if (audio)
        normalized_ = temporaries_.make(tempFolder, QStringLiteral("aoun"), ext);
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
    normalizeNow_ = normalizePlanned_;
    if (!converts_) {
        place(download_);
        return;
    }
    // The conversion starts with the probe of what it converts.
    reporter_.setPhase(JobPhase::Converting);
    progress_.advance();
    progress_.setSuffix(request_.kind == DownloadRequest::Kind::Audio
                            ? QStringLiteral("% Extracting Audio...")
                            : QStringLiteral("% Converting Video Format..."));
    progress_.setBar(0);
    startCover();
    probe(download_, [this](const QByteArray &report) { convert(report); });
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

void DownloadJob::convert(const QByteArray &report) {
    // Logs the report.
    const MediaReport media = ReadMediaReport(reporter_, report);
    duration_ = media.seconds.value_or(duration_);
    if (request_.kind == DownloadRequest::Kind::Audio && request_.row == kOriginalAudioRow)
        keepSoundAsIs(media.audioLine);
    conversion_ = connect(&runner_, &FfmpegRunner::finished, this, &DownloadJob::converted);
    connect(&token_, &CancelToken::cancelled, this, [this] {
        if (conversion_)
            runner_.cancel();
    });
    runner_.convert({download_, options_, converted_, metadata_, duration_}, progress_);
}

void DownloadJob::converted(const JobResult &result) {
    disconnect(std::exchange(conversion_, {}));
    if (result.status != JobResult::Status::Done) {
        finish(token_.isCancelled() ? JobResult::cancelled() : result);
        return;
    }
    if (!normalizeNow_ && !encodePending_)
        tag(result.path);
    else if (!stopIfCancelled())
        step([&] { normalize(result.path); });
}

void DownloadJob::normalize(const QString &converted) {
    NormalizeTask task;
    task.input = converted;
    task.output = normalized_;
    task.row = request_.row;
    task.encodeOptions = encodeOptions_;
    // Cleared while ffmpeg decoded: the sound is still encoded, without a gain.
    task.applyGain = normalizeNow_ || !encodePending_;
    task.options = request_.audio;
    if (request_.audio.tags)
        task.tags = tags_;
    normalizeNow_ = false;
    normalizer_ = new Normalizer(reporter_, this);
    normalizer_->setFfmpegProgram(runner_.program());
    connect(&token_, &CancelToken::cancelled, normalizer_, &Normalizer::cancel);
    connect(normalizer_, &Normalizer::finished, this, [this](const NormalizeResult &result) {
        normalizer_->deleteLater();
        normalizer_ = nullptr;
        switch (result.status) {
        case JobResult::Status::Done:
            // Its file is complete: it stays even when Cancel came meanwhile.
            tag(result.path);
            return;
        case JobResult::Status::Failed:
            // The normaliser has logged its cause.
            finish(JobResult::failed(CauseKind::Conversion,
                                     QStringLiteral("Normalizing audio failed: ") + result.cause));
            return;
        case JobResult::Status::Cancelled:
            finish(JobResult::cancelled());
            return;
        }
    });
    normalizer_->start(std::move(task), progress_);
}

void DownloadJob::tag(const QString &result) {
    if (!cover_) {
        place(result);
        return;
    }
    if (cover_->done())
        embedCover(result);
    else
        connect(cover_, &CoverFetch::finished, this, [this, result] { embedCover(result); });
}

void DownloadJob::place(const QString &from) {
    reporter_.setPhase(JobPhase::Placing);
    QString error;
    const QString finalPath = MoveToFreeName(from, final_, &error);
    if (!finalPath.isEmpty()) {
        finish(JobResult::done(finalPath, error));
        return;
    }
    if (!converts_) {
        reporter_.log(error);
        fail(CauseKind::Local, error);
        return;
    }
    // The converter's result, kept by the name it failed to take.
    const QString cause = QStringLiteral("Cannot move the converted file to ") + final_ +
                          QStringLiteral(": ") + error;
    reporter_.log(cause);
    fail(CauseKind::Conversion, cause);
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
    delete std::exchange(normalizer_, nullptr);
    temporaries_.removeAll();
    if (result.status == JobResult::Status::Done)
        removePartials();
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
