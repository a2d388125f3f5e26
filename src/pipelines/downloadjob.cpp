#include "pipelines/downloadjob.h"

#include "core/errors.h"
#include "core/fileutil.h"
#include "core/jobfailure.h"
#include "core/stagedcopies.h"
#include "core/userinfo.h"
#include "media/audiotagwriter.h"
#include "media/ffmpegcommand.h"
#include "media/ffmpegrunner.h"
#include "pipelines/audioplan.h"
#include "pipelines/coverfetch.h"
#include "pipelines/fetch/fetchstrategy.h"
#include "pipelines/formattable.h"
#include "pipelines/steps/albumpiecesstep.h"
#include "pipelines/steps/chaptersplit.h"
#include "pipelines/steps/chapterstep.h"
#include "pipelines/steps/convertstep.h"
#include "pipelines/steps/normalizestep.h"
#include "pipelines/steps/placestep.h"
#include "pipelines/steps/sectionstep.h"
#include "pipelines/steps/sponsorstep.h"
#include "pipelines/steps/subtitlestep.h"
#include "pipelines/steps/tagstep.h"

#include <QFile>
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
        // Only the subtitle files: nothing of the media is fetched.
        request_.extras.subtitlesOnly ? fetched() : fetch();
    });
}

void DownloadJob::cancel() {
    token_.fire();
}

void DownloadJob::setNormalize(bool on) {
    normalizeNow_ = on && admitsNormalize();
}

bool DownloadJob::admitsNormalize() const {
    const int row = request_.row;
    return request_.kind == DownloadKind::Audio && row >= 0 && row < kAudioRowCount &&
           AudioRow(row).normalizable;
}

void DownloadJob::prepare() {
    const bool audio = request_.kind == DownloadKind::Audio;
    const int row = request_.row;
    AudioPlan plan;
    const FormatRow *format = nullptr;
    bool converts = false;
    if (audio) {
        format = row >= 0 && row < kAudioRowCount ? &AudioRow(row) : nullptr;
        plan = PlanAudio(row, request_.normalize, request_.audio);
        converts = true;
        normalizePlanned_ = plan.normalize;
        progress_.setStepCount(normalizePlanned_ ? 3 : 2);
    } else {
        converts = row > 0 && row < kVideoRowCount;
        format = converts ? &VideoRow(row) : nullptr;
        progress_.setStepCount(converts ? 2 : 1);
    }
    progress_.advance();
    normalizeNow_ = false;
    const QString rowOptions = format ? QString::fromLatin1(format->arguments) : QString();

    QString folder = request_.folder;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString fileName = QFileInfo(request_.fileName).fileName();
    const QString stem = WithoutExtension(fileName);
    const QString downloadExt = fileName.mid(stem.size());
    const QString ext = format ? QString::fromLatin1(format->extension) : QString();
    const AudioTags tags = tagsOf(stem);

    const QString tempFolder = PrivateTempFolder();
    download_ = usesPartials()
                    ? partialPath(downloadExt.toUpper())
                    : temporaries_.make(tempFolder, QStringLiteral("tin"), downloadExt.toUpper());
    // Without an audio row the output has no extension: ffmpeg then refuses
    // it and the run fails.
    final_ = folder + QLatin1Char('/') + stem + (converts ? ext : downloadExt);
    const std::optional<Section> &section = request_.extras.section;
    if (section) // the name says which part it holds: "Title [1m30s-3m45s].MP4"
        final_ = folder + QLatin1Char('/') + stem + QStringLiteral(" [") + SectionLabel(*section) +
                 QLatin1Char(']') + (converts ? ext : downloadExt);
    if (request_.extras.subtitlesOnly)
        return steps_.push_back(makeSubtitleStep());

    // Sponsor segments: a conversion that encodes cuts them exactly; a
    // download kept as it is is cut by the sponsor step, with its section.
    const bool keptAsIs = !converts || (audio && row == kOriginalAudioRow);
    SponsorStep *sponsor =
        MakeSponsorStep(reporter_, token_, temporaries_, runner_.program(), request_.extras.sponsor,
                        request_.pick, section, keptAsIs, this);
    const bool sponsorCuts = sponsor && request_.extras.sponsor.mode == SponsorChoice::Mode::Cut;
    const std::shared_ptr<const SponsorFinding> finding = sponsor ? sponsor->finding() : nullptr;
    // A format yt-dlp fetches itself comes as the section alone; not beside
    // sponsor segments, whose times are the whole video's.
    sectionFetched_ = section && !sponsor && request_.pick && YtdlpFetchesItself(*request_.pick);
    if (section && !converts && !sponsorCuts && !sectionFetched_)
        steps_.push_back(
            new SectionStep(reporter_, token_, temporaries_, runner_.program(), *section, this));
    if (sponsor)
        steps_.push_back(sponsor);
    if (converts) {
        ConvertTask convert;
        convert.conversion.options = audio ? plan.conversionOptions : rowOptions;
        convert.conversion.output =
            temporaries_.make(tempFolder, audio ? QStringLiteral("aou") : QStringLiteral("vou"),
                              audio ? plan.convertedExtension : ext);
        // ffmpeg tags a video and the audio containers TagLib does not write;
        // the tag step writes the others, whichever way they were made.
        if (request_.audio.tags && !plan.decodeFirst &&
            (!audio || row == kOriginalAudioRow || !CarriesTags(ext)))
            convert.conversion.extra = MetadataArguments(tags);
        if (sponsorCuts && !keptAsIs)
            convert.adjust = [finding, section, audio](const MediaReport &media,
                                                       Conversion &conversion) {
                SponsorConvertAdjust(*finding, section,
                                     !audio && media.videoLine != QLatin1String("error"),
                                     media.audioLine != QLatin1String("error"), conversion);
            };
        else if (!sponsorCuts && !sectionFetched_)
            convert.conversion.extra += SectionOutputArguments(section);
        convert.kind = request_.kind;
        convert.asDownloaded = audio && row == kOriginalAudioRow;
        if (convert.asDownloaded && request_.normalize &&
            request_.audio.mode == AudioOptions::Mode::Loudness)
            convert.asDownloadedNote =
                QStringLiteral("Normalize mode ") + NormalizeModeText(request_.audio) +
                QStringLiteral(" leaves the Original audio row as it is: its sound "
                               "is kept as downloaded");
        steps_.push_back(new ConvertStep(reporter_, runner_, progress_, token_, temporaries_,
                                         std::move(convert), this));
    }
    // The user's box may still ask for it while the job runs.
    if (plan.decodeFirst || normalizePlanned_ || admitsNormalize()) {
        NormalizeTask task;
        task.output = temporaries_.make(tempFolder, QStringLiteral("aoun"), ext);
        task.row = row;
        task.encodeOptions = rowOptions;
        task.options = request_.audio;
        task.source = download_;
        steps_.push_back(new NormalizeStep(reporter_, progress_, token_, runner_.program(),
                                           std::move(task), plan.decodeFirst, normalizeNow_, this));
    }
    if (request_.extras.chapters || (sponsor && !sponsorCuts))
        steps_.push_back(MakeChapterStep(reporter_, token_, temporaries_, runner_.program(),
                                         request_.pick, download_, section, sectionFetched_,
                                         finding, request_.extras.chapters, this));
    // A stream-map page names no picture; only yt-dlp's JSON does. The kept
    // sound's container is known only once the probe has run.
    if (audio && request_.audio.tags &&
        (row == kOriginalAudioRow || CarriesTags(QLatin1Char('.') + QFileInfo(final_).suffix()))) {
        QStringList candidates =
            request_.pick ? ThumbnailCandidates(request_.pick->infoJson) : QStringList();
        steps_.push_back(new TagStep(reporter_, token_, temporaries_, runner_.program(), tags,
                                     std::move(candidates), this));
    }
    if (SubtitleStep *subtitles = makeSubtitleStep(finding))
        steps_.push_back(subtitles);
    if (request_.extras.splitChapters)
        steps_.push_back(MakeChapterSplitStep(reporter_, token_, temporaries_, runner_.program(),
                                              request_.pick, download_, request_.kind, converts,
                                              audio ? QString() : rowOptions, section,
                                              sectionFetched_, finding, this));
    else
        steps_.push_back(new PlaceStep(reporter_, converts, this));

    // The pieces of a split sound as an album: the tag step's cover and,
    // for ReplayGain, the album's gain.
    if (request_.extras.splitChapters && audio) {
        const TagStep *tagStep = nullptr;
        for (JobStep *each : steps_)
            if (const auto *tagging = qobject_cast<const TagStep *>(each))
                tagStep = tagging;
        steps_.push_back(new AlbumPiecesStep(
            reporter_, token_, tagStep,
            normalizePlanned_ && request_.audio.mode == AudioOptions::Mode::ReplayGain, this));
    }
}

SubtitleStep *DownloadJob::makeSubtitleStep(std::shared_ptr<const SponsorFinding> sponsor) {
    return MakeSubtitleStep(reporter_, token_, temporaries_, runner_.program(), request_.extras,
                            request_.pick, request_.kind, std::move(sponsor), this);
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
    for (JobStep *later : steps_)
        later->getReady();
    runStep(0, {download_, final_});
}

void DownloadJob::runStep(std::size_t at, const StepInput &input) {
    JobStep *current = steps_[at];
    connect(
        current, &JobStep::finished, this,
        [this, at](const StepOutcome &outcome) {
            if (outcome.result.status != JobResult::Status::Done || at + 1 == steps_.size())
                finish(outcome.result);
            else
                runStep(at + 1, {outcome.result.path, outcome.finalName});
        },
        Qt::SingleShotConnection);
    current->run(input);
}

void DownloadJob::step(const Next &body) {
    if (const std::optional<JobResult> failure = FailureOf(body))
        fail(failure->kind, failure->cause);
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
    for (JobStep *each : steps_)
        each->stop();
    // An album's track: its download waits for the album's gain.
    if (result.status == JobResult::Status::Done && !request_.keepDownload.isEmpty()) {
        QFile::remove(request_.keepDownload); // an earlier attempt's
        if (!QFile::rename(download_, request_.keepDownload))
            QFile::copy(download_, request_.keepDownload);
    }
    temporaries_.removeAll();
    if (result.status == JobResult::Status::Done)
        removePartials();
    // From the event loop, so a caller of start() or cancel() never sees the
    // end inside its own call.
    QMetaObject::invokeMethod(
        this, [this, result] { emit finished(result); }, Qt::QueuedConnection);
}

void DownloadJob::halt() {
    // The steps under way end before their files go (a conversion's run with
    // its step); none of them reports back.
    for (QObject *child : findChildren<QObject *>(Qt::FindDirectChildrenOnly)) {
        child->disconnect(this);
        delete child;
    }
    temporaries_.removeAll();
}
