#include "pipelines/queuerun.h"

#include "core/errors.h"
#include "core/fileutil.h"
#include "core/quality.h"
#include "core/queuestore.h"
#include "pageanalysis/checkagain.h"
#include "pipelines/downloadjob.h"
#include "pipelines/queuequality.h"
#include "pipelines/ytdlppick.h"

QueueRun::QueueRun(QueueItem item, JobSettings settings, QObject *parent)
    : QObject(parent), item_(std::move(item)), settings_(std::move(settings)), runner_(reporter_) {
    pageCheck_.reporter = &reporter_;
    pageCheck_.setRemovalList(settings_.removalList);
    pageCheck_.setYtdlpOptions(settings_.ytdlp);
    pageCheck_.EntryIndex = qMax(0, item_.entry);
    // A video of a list without an address of its own is found in its list by its key.
    if (item_.videoUrl.isEmpty())
        pageCheck_.EntryKey = item_.videoKey;
    // A list read whole or at a video's own address becomes its videos: its
    // first one is read as an item of its own, not by this check too.
    pageCheck_.FollowEntry = !item_.wholePage && item_.videoUrl.isEmpty();
    connect(&pageCheck_, &PageCheck::finished, this, &QueueRun::checked);
    connect(&lockWait_, &JobLockWait::waiting, this,
            [this] { reporter_.log(QStringLiteral("waiting for another Tavrix job to end ...")); });
    connect(&lockWait_, &JobLockWait::held, this, &QueueRun::startJob);
    connect(&lockWait_, &JobLockWait::failed, this, &QueueRun::fail);
    connect(&reporter_, &ItemReporter::phase, this, &QueueRun::followJob);
}

QueueRun::~QueueRun() {
    // Dropped before its end: nothing more is reported.
    ended_ = true;
    disconnect(&pageCheck_, nullptr, this, nullptr);
    if (pageCheck_.running())
        pageCheck_.cancel();
    job_.reset();
}

void QueueRun::start() {
    // From the event loop, so that start() never ends the run inside the caller.
    QMetaObject::invokeMethod(this, &QueueRun::check, Qt::QueuedConnection);
}

void QueueRun::readAhead() {
    granted_ = false;
    QMetaObject::invokeMethod(this, &QueueRun::check, Qt::QueuedConnection);
}

void QueueRun::grant() {
    if (std::exchange(granted_, true) || !parked_)
        return;
    parked_ = false;
    // From the event loop: the queue grants from inside its schedule.
    QMetaObject::invokeMethod(this, &QueueRun::proceed, Qt::QueuedConnection);
}

void QueueRun::proceed() {
    if (ended_)
        return;
    // Stream addresses expire: an answer read long before the item's turn is read again.
    if (checkedAt_.hasExpired(kAnswerFreshMs)) {
        checks_ = 0;
        return check();
    }
    setPhase(ItemState::Checking);
    lockWait_.start();
}

void QueueRun::startFrom(const CheckedPage &page) {
    found_ = page.found;
    qualities_ = page.qualities;
    title_ = page.title;
    QMetaObject::invokeMethod(this, &QueueRun::chooseQuality, Qt::QueuedConnection);
}

void QueueRun::check() {
    setPhase(ItemState::Checking);
    ++checks_;
    if (!pageCheck_.start(address()))
        fail(CauseKind::Internal, QStringLiteral("the page check could not start"));
}

QString QueueRun::address() const {
    return item_.videoUrl.isEmpty() ? item_.pageUrl : item_.videoUrl;
}

void QueueRun::checked(const CheckResult &result) {
    if (ended_)
        return;
    if (result.status == CheckStatus::Cancelled)
        return finish(JobResult::cancelled());
    if (CheckAgain(result, checks_ >= 2)) {
        // Queued: the check must have ended before it starts again.
        QMetaObject::invokeMethod(this, &QueueRun::check, Qt::QueuedConnection);
        return;
    }
    if (!result.found())
        return fail(result.kind, result.cause.isEmpty()
                                     ? QStringLiteral("no videos found on the page")
                                     : result.cause);
    const std::optional<YtdlpFound> &found = pageCheck_.ytdlpFound();
    // A video of a list read at its own address may be a list itself: it
    // becomes its videos as a page added whole does.
    const bool ownAddress = !item_.videoUrl.isEmpty();
    if ((item_.wholePage || ownAddress) && found && !found->entries.isEmpty()) {
        ended_ = true;
        emit entriesFound(found->entries);
        return;
    }
    if (!ownAddress && item_.entry >= 0 && (!found || found->entries.isEmpty()))
        return fail(CauseKind::NoVideo, QStringLiteral("the page no longer lists several videos"));
    // Items of older files know their video by its place only.
    if (!ownAddress && item_.videoKey.isEmpty() && item_.entry >= 0 && found->entry != item_.entry)
        return fail(CauseKind::NoVideo,
                    QStringLiteral("the page no longer lists video %1").arg(item_.entry + 1));

    if (!ownAddress && found && !found->entries.isEmpty())
        emit listRead(item_.pageUrl, found->entries);
    qualities_ = pageCheck_.qualities();
    found_ = found;
    title_ = pageCheck_.title();
    chooseQuality();
}

void QueueRun::chooseQuality() {
    if (ended_)
        return;
    QString note;
    quality_ = PickQuality(qualities_, item_.quality, &note);
    if (quality_ < 0)
        return fail(CauseKind::NoVideo, QStringLiteral("the page offers no quality \"") +
                                            item_.quality.shown() +
                                            QStringLiteral("\"; it offers: ") +
                                            QualityLabels(qualities_).join(QStringLiteral(", ")));
    if (!note.isEmpty())
        reporter_.log(note);
    if (item_.title.isEmpty()) {
        item_.title = title_;
        emit titleFound(item_.title);
    }
    if (skipDownloaded())
        return;
    checkedAt_.start();
    if (!granted_) {
        parked_ = true;
        return setPhase(ItemState::Waiting);
    }
    lockWait_.start();
}

void QueueRun::startJob() {
    try {
        const Quality &quality = qualities_.at(quality_);
        DownloadRequest request;
        request.kind = item_.kind;
        request.quality = quality;
        request.fileName = DownloadTarget(item_.folder, item_.title, quality);
        request.folder = item_.folder;
        request.row = item_.row;
        request.normalize = item_.normalize;
        request.audio = item_.audioOptions.value_or(settings_.audio);
        request.pageUrl = address();
        request.pick = PickYtdlp(found_, quality_, item_.kind);
        request.transfer = settings_.transfer;
        request.ytdlp = settings_.ytdlp;
        request.partialFolder = MakePartialFolder(item_.id);
        request.extras = item_.extras;
        request.keepDownload = settings_.keepDownload; // an album's track in loudness mode
        job_ = std::make_unique<DownloadJob>(reporter_, runner_, std::move(request));
    } catch (const std::exception &error) {
        return fail(KindOf(error), QString::fromUtf8(error.what()));
    }
    connect(job_.get(), &DownloadJob::finished, this, &QueueRun::finish);
    setPhase(ItemState::Downloading);
    job_->start();
}

void QueueRun::cancel() {
    if (ended_)
        return;
    if (job_)
        return job_->cancel(); // the job ends Cancelled (or Done, when it was complete)
    // Checking or waiting for the lock: nothing of ours to stop but the check.
    lockWait_.stop();
    disconnect(&pageCheck_, nullptr, this, nullptr);
    if (pageCheck_.running())
        pageCheck_.cancel();
    QMetaObject::invokeMethod(
        this, [this] { finish(JobResult::cancelled()); }, Qt::QueuedConnection);
}

void QueueRun::setPhase(ItemState phase) {
    if (phase == phase_)
        return;
    phase_ = phase;
    emit phaseChanged(phase);
}

void QueueRun::followJob(JobPhase phase) {
    if (!job_)
        return;
    switch (phase) {
    case JobPhase::Downloading:
        return setPhase(ItemState::Downloading);
    case JobPhase::Converting:
    case JobPhase::Normalising:
    case JobPhase::Tagging:
        return setPhase(ItemState::Converting);
    case JobPhase::Checking:
    case JobPhase::Placing:
        return; // the item stays as it was: the check comes before the job, placing after a step
    }
}

void QueueRun::fail(CauseKind kind, const QString &cause) {
    reporter_.log(QStringLiteral("Error: ") + cause);
    finish(JobResult::failed(kind, cause));
}

void QueueRun::finish(const JobResult &result) {
    if (ended_)
        return;
    ended_ = true;
    if (result.status == JobResult::Status::Done && !result.skipped)
        recordDownload(result);
    lockWait_.stop();
    emit finished(result);
}
