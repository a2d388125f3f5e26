#include "pipelines/downloadqueue.h"
#include "pipelines/downloadjob.h"
#include "pipelines/partrecord.h"

#include "core/queuestore.h"
#include "pipelines/queueentries.h"
#include "pipelines/queuerun.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <fcntl.h>

namespace {

constexpr int kProgressSaveMs = 1000;
// Items whose pages are read ahead of their turn, at most: a yt-dlp run costs
// about the same for one page as for dozens, so a list's waiting videos are
// read together, while the checks at once (each a page fetch, a watch page's
// with its stream tests) stay few enough for one site. More are read once
// fewer than the downloads at once are left; an answer that has aged past
// kAnswerFreshMs by its turn is read again.
constexpr int kReadAhead = 16;
// A playlist's videos are often a few MiB each, and a throttled site gives
// each connection its share: a queued item spreads over connections from here.
constexpr qint64 kQueueParallelFrom = 4LL << 20;
// 0.5 % of a body: ten kills in a row cost about 5 % more bytes.
constexpr int kRecordParts = 200;
// Lists within lists are read this deep: a feed of playlists of videos, and
// one more; a list that names itself ends there.
constexpr int kDeepestList = 3;

// Ids unique across the queues of the state folder (the window's and
// tavrix-cli's share partial/): from the clock, above every id seen.
qint64 nextId(qint64 last) {
    return qMax(last + 1, QDateTime::currentMSecsSinceEpoch() * 1000);
}

// A page's answer about one of its videos whose formats it holds.
CheckedPage EntryAnswer(const QList<YtdlpEntry> &entries, int entry) {
    const YtdlpEntry &listed = entries.at(entry);
    CheckedPage checked;
    checked.found = YtdlpFound{QJsonDocument(listed.info).toJson(QJsonDocument::Compact),
                               listed.info, ReadYtdlpMedia(listed.info), entries, entry};
    checked.title = QString::fromUtf8(checked.found->media.title);
    for (const YtdlpQuality &quality : checked.found->media.qualities)
        checked.qualities.append(quality);
    return checked;
}

} // namespace

DownloadQueue::DownloadQueue(QString stateFile, QObject *parent)
    : QObject(parent), stateFile_(std::move(stateFile)),
      albums_(QFileInfo(stateFile_).absolutePath() + QStringLiteral("/albums"),
              QFileInfo(stateFile_).completeBaseName()) {
    // Albums: their line goes to the log of the item that completed them.
    connect(&albums_, &AlbumFinish::said, this, &DownloadQueue::itemLog);
    connect(&albums_, &AlbumFinish::idle, this, &DownloadQueue::schedule);
    progressSave_.setSingleShot(true);
    progressSave_.setInterval(kProgressSaveMs);
    connect(&progressSave_, &QTimer::timeout, this, &DownloadQueue::save);
    ytdlpBatch_.setParallel(maxRunning_);
}

DownloadQueue::~DownloadQueue() {
    // Whatever runs stops with its partial files kept, and is found paused next time.
    if (!runs_.empty())
        pauseAll();
    else if (progressSave_.isActive())
        save();
}

QString DownloadQueue::load() {
    QueueLoad loaded = LoadQueue(stateFile_);
    items_ = std::move(loaded.items);
    for (QueueItem &item : items_) {
        lastId_ = qMax(lastId_, item.id);
        if (IsRunning(item.state) || item.state == ItemState::Waiting) {
            item.state = ItemState::Paused;
            item.partialBytes = PartialBytes(item.id);
        }
    }
    removeOrphanPartials();
    if (!items_.isEmpty())
        save();
    albums_.loaded(items_); // albums a killed run left to complete
    return loaded.warning;
}

void DownloadQueue::removeOrphanPartials() const {
    // Ours, and those of every other queue saved beside ours.
    QSet<QString> owned;
    const QString folder = QFileInfo(stateFile_).absolutePath();
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files | QDir::System);
    for (const QString &name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        if (path == QFileInfo(stateFile_).absoluteFilePath()) {
            for (const QueueItem &item : items_)
                owned.insert(QString::number(item.id));
            continue;
        }
        // A link, a FIFO or a huge file is not read: another queue's file
        // is only opened the way our own is.
        const SavedFile file = ReadSavedFile(AT_FDCWD, path, kLargestSavedQueue);
        QJsonParseError error{};
        const QJsonObject saved = file.outcome == SavedFile::Outcome::Read
                                      ? QJsonDocument::fromJson(file.bytes, &error).object()
                                      : QJsonObject();
        if (file.outcome != SavedFile::Outcome::Read || error.error != QJsonParseError::NoError)
            return; // unsure what it holds: nothing is removed
        for (const QJsonValue &item : saved.value(QStringLiteral("items")).toArray())
            owned.insert(item.toObject().value(QStringLiteral("id")).toString());
    }
    RemoveOrphanPartials(owned);
}

qint64 DownloadQueue::add(QueueItem item) {
    const qint64 id = append(std::move(item));
    schedule();
    return id;
}

qint64 DownloadQueue::add(QueueItem item, const CheckedPage &checked, Reporter *follower) {
    const qint64 id = append(std::move(item));
    handOver(id, checked, follower);
    schedule();
    return id;
}

void DownloadQueue::handOver(qint64 id, const CheckedPage &checked, Reporter *follower) {
    fresh_[id] = Fresh{checked, QDateTime::currentMSecsSinceEpoch()};
    if (follower)
        followers_[id] = follower;
}

qint64 DownloadQueue::append(QueueItem item) {
    lastId_ = nextId(lastId_);
    item.id = lastId_;
    item.state = ItemState::Waiting;
    item.percent = 0;
    item.path.clear();
    item.cause.clear();
    item.partialBytes = 0;
    items_.append(std::move(item));
    emit itemAdded(lastId_);
    save();
    return lastId_;
}

QueueItem *DownloadQueue::find(qint64 id) {
    for (QueueItem &item : items_)
        if (item.id == id)
            return &item;
    return nullptr;
}

const QueueItem *DownloadQueue::item(qint64 id) const {
    for (const QueueItem &item : items_)
        if (item.id == id)
            return &item;
    return nullptr;
}

void DownloadQueue::setNormalize(qint64 id, bool normalize) {
    QueueItem *item = find(id);
    if (!item || item->normalize == normalize)
        return;
    item->normalize = normalize;
    if (const auto run = runs_.find(id); run != runs_.end())
        if (DownloadJob *job = run->second->job())
            job->setNormalize(normalize);
    changed(id);
}

DownloadJob *DownloadQueue::runningJob(qint64 id) {
    const auto run = runs_.find(id);
    return run == runs_.end() ? nullptr : run->second->job();
}

void DownloadQueue::setMaxRunning(int count) {
    maxRunning_ = qBound(1, count, 4);
    ytdlpBatch_.setParallel(maxRunning_);
    schedule();
}

int DownloadQueue::granted() const {
    return int(std::count_if(runs_.begin(), runs_.end(),
                             [](const auto &run) { return run.second->granted(); }));
}

void DownloadQueue::schedule() {
    // The turns go in the list's order, to items read ahead as to the others.
    for (QueueItem &item : items_) {
        if (granted() >= maxRunning_)
            break;
        if (item.state != ItemState::Waiting)
            continue;
        const auto run = runs_.find(item.id);
        if (run == runs_.end()) {
            startItem(item);
        } else if (!run->second->granted()) {
            item.partialBytes = 0;
            run->second->grant();
            if (run->second->phase() != ItemState::Waiting) {
                item.state = run->second->phase();
                changed(item.id);
            }
        }
    }
    readAhead();
    if (runs_.empty() && !albums_.busy())
        emit idle();
}

void DownloadQueue::readAhead() {
    int ahead = int(runs_.size()) - granted();
    if (ahead >= maxRunning_)
        return;
    for (QueueItem &item : items_) {
        if (ahead >= kReadAhead)
            return;
        // A video found in its list waits for the list's answer, read once for all of them.
        if (item.state != ItemState::Waiting || runs_.count(item.id) > 0 ||
            fresh_.count(item.id) > 0 || (item.videoUrl.isEmpty() && item.entry >= 0))
            continue;
        startItem(item, true);
        ++ahead;
    }
}

void DownloadQueue::startItem(QueueItem &item, bool ahead) {
    const qint64 id = item.id;
    JobSettings settings = settings_;
    settings.transfer.parallelFrom = qMin(settings.transfer.parallelFrom, kQueueParallelFrom);
    // A queue may be killed again and again: each kill costs at most this share of a body.
    settings.transfer.recordParts = kRecordParts;
    settings.keepDownload = albums_.keptDownload(id);
    auto run = std::make_unique<QueueRun>(item, std::move(settings));
    QueueRun *r = run.get();
    ItemReporter &reporter = r->reporter();
    connect(&reporter, &ItemReporter::status, this,
            [this, id](const QString &text) { emit itemStatus(id, text); });
    connect(&reporter, &ItemReporter::step, this,
            [this, id](const QString &caption) { emit itemStep(id, caption); });
    connect(&reporter, &ItemReporter::logLine, this,
            [this, id](const QString &line) { emit itemLog(id, line); });
    connect(&reporter, &ItemReporter::transferLine, this,
            [this, id](const QString &line) { emit itemTransferLog(id, line); });
    connect(&reporter, &ItemReporter::position, this, [this, id](int percent) {
        emit itemPosition(id, percent);
        QueueItem *item = find(id);
        if (item && item->percent != percent) {
            item->percent = percent;
            progressed(id);
        }
    });
    connect(r, &QueueRun::phaseChanged, this, [this, id, r](ItemState phase) {
        // Read ahead, it waits as it did until its turn comes.
        if (!r->granted())
            return;
        if (QueueItem *item = find(id)) {
            item->state = phase;
            item->percent = 0;
            changed(id);
        }
    });
    connect(r, &QueueRun::titleFound, this, [this, id](const QString &title) {
        if (QueueItem *item = find(id)) {
            item->title = title;
            changed(id);
        }
    });
    connect(r, &QueueRun::entriesFound, this,
            [this, id](const QList<YtdlpEntry> &entries) { expand(id, entries); });
    connect(r, &QueueRun::listRead, this, &DownloadQueue::shareList);
    connect(r, &QueueRun::finished, this,
            [this, id](const JobResult &result) { runEnded(id, result); });
    if (const auto follower = followers_.find(id); follower != followers_.end())
        reporter.setFollower(follower->second);
    r->setYtdlpBatch(&ytdlpBatch_);
    runs_.emplace(id, std::move(run));
    if (ahead)
        return r->readAhead();
    item.partialBytes = 0;
    const auto fresh = fresh_.find(id);
    if (fresh != fresh_.end() &&
        QDateTime::currentMSecsSinceEpoch() - fresh->second.listedAt < kAnswerFreshMs) {
        const CheckedPage page = fresh->second.page;
        fresh_.erase(fresh);
        r->startFrom(page);
    } else {
        // Once tried, an item reads its page again: its answer is gone.
        if (fresh != fresh_.end())
            fresh_.erase(fresh);
        r->start();
    }
}

void DownloadQueue::runEnded(qint64 id, const JobResult &result) {
    const auto run = runs_.find(id);
    if (run == runs_.end())
        return;
    // It emitted from inside itself: it goes once the emit has returned.
    QueueRun *ended = run->second.release();
    ended->reporter().setFollower(nullptr);
    ended->deleteLater();
    runs_.erase(run);
    followers_.erase(id);
    if (QueueItem *item = find(id)) {
        switch (result.status) {
        case JobResult::Status::Done:
            item->state = ItemState::Done;
            item->percent = 100;
            item->path = result.path;
            item->cause = result.cause; // placed elsewhere: why
            RemovePartialFolder(id);
            break;
        case JobResult::Status::Failed:
            item->state = ItemState::Failed;
            item->cause = result.cause;
            item->partialBytes = PartialBytes(id);
            break;
        case JobResult::Status::Cancelled:
            item->state = ItemState::Cancelled;
            item->partialBytes = PartialBytes(id);
            break;
        }
        changed(id);
    }
    albums_.ended(id, result, items_); // the last of an album completes it
    emit itemFinished(id, result);
    schedule();
}

void DownloadQueue::expand(qint64 id, const QList<YtdlpEntry> &entries) {
    const auto at = std::find_if(items_.begin(), items_.end(),
                                 [id](const QueueItem &item) { return item.id == id; });
    if (at == items_.end())
        return;
    const QueueItem page = *at;
    if (page.depth >= kDeepestList)
        return runEnded(
            id,
            JobResult::failed(
                CauseKind::NoVideo,
                QStringLiteral("the list is nested in %1 others: it is not read").arg(page.depth)));
    const std::optional<QList<int>> chosen = SelectEntries(page.entries, int(entries.size()));
    if (!chosen || chosen->isEmpty())
        return runEnded(id, JobResult::failed(
                                CauseKind::NoVideo,
                                QStringLiteral("the page holds %1 videos, none of them numbered %2")
                                    .arg(entries.size())
                                    .arg(page.entries)));
    if (const auto run = runs_.find(id); run != runs_.end()) {
        // It emitted from inside itself: it goes once the emit has returned.
        run->second.release()->deleteLater();
        runs_.erase(run);
    }
    const qsizetype position = at - items_.begin();
    items_.erase(at);
    RemovePartialFolder(id);
    emit itemRemoved(id);
    insertVideos(position, page, *chosen, entries);
    save();
    schedule();
}

QList<qint64> DownloadQueue::addPage(QueueItem page, const QList<YtdlpEntry> &entries) {
    const std::optional<QList<int>> chosen = SelectEntries(page.entries, int(entries.size()));
    if (!chosen || chosen->isEmpty())
        return {};
    // An id of its own, though it is never listed: its videos name it as the list they came from.
    lastId_ = nextId(lastId_);
    page.id = lastId_;
    const QList<qint64> ids = insertVideos(items_.size(), page, *chosen, entries);
    save();
    schedule();
    return ids;
}

QList<qint64> DownloadQueue::insertVideos(qsizetype position, const QueueItem &page,
                                          const QList<int> &chosen,
                                          const QList<YtdlpEntry> &entries) {
    QList<qint64> ids;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int entry : chosen) {
        const YtdlpEntry &listed = entries.at(entry);
        QueueItem video = ListedVideo(page, listed, entry);
        // The same video listed twice in a list (or in lists within it) is fetched once.
        if (!video.videoKey.isEmpty() &&
            std::any_of(items_.begin(), items_.end(), [&](const QueueItem &other) {
                return other.fromList == video.fromList && other.videoKey == video.videoKey &&
                       SameChoices(other, video);
            }))
            continue;
        lastId_ = nextId(lastId_);
        video.id = lastId_;
        items_.insert(position++, video);
        if (listed.complete)
            fresh_[video.id] = Fresh{EntryAnswer(entries, entry), now};
        ids.append(video.id);
        emit itemAdded(video.id);
    }
    // Several videos of one list as audio: an album.
    QList<QueueItem> tracks;
    for (qint64 id : ids)
        tracks.append(*find(id));
    albums_.listed(page, settings_.audio, tracks, entries);
    return ids;
}

void DownloadQueue::shareList(const QString &pageUrl, const QList<YtdlpEntry> &entries) {
    // The other videos of that list that would read it again start from this answer.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const QueueItem &item : std::as_const(items_)) {
        if (item.state != ItemState::Waiting || item.pageUrl != pageUrl ||
            !item.videoUrl.isEmpty() || item.videoKey.isEmpty() || fresh_.count(item.id) > 0)
            continue;
        for (int i = 0; i < int(entries.size()); ++i)
            if (entries.at(i).key == item.videoKey && entries.at(i).complete) {
                fresh_[item.id] = Fresh{EntryAnswer(entries, i), now};
                break;
            }
    }
}

void DownloadQueue::drop(qint64 id) {
    const auto run = runs_.find(id);
    if (run == runs_.end())
        return;
    std::unique_ptr<QueueRun> gone = std::move(run->second);
    runs_.erase(run);
    gone.reset(); // its job stops at once, without a result
    followers_.erase(id);
}

void DownloadQueue::cancel(qint64 id) {
    QueueItem *item = find(id);
    if (!item)
        return;
    if (const auto run = runs_.find(id); run != runs_.end()) {
        run->second->cancel(); // ends through runEnded
        return;
    }
    if (IsUnfinished(item->state)) {
        item->state = ItemState::Cancelled;
        changed(id);
        albums_.ended(id, JobResult::cancelled(), items_);
        schedule();
    }
}

void DownloadQueue::remove(qint64 id) {
    remove(QList<qint64>{id});
}

void DownloadQueue::remove(const QList<qint64> &ids) {
    bool wasRunning = false;
    bool removed = false;
    for (qint64 id : ids) {
        wasRunning = runs_.count(id) > 0 || wasRunning;
        drop(id);
        const auto at = std::find_if(items_.begin(), items_.end(),
                                     [id](const QueueItem &item) { return item.id == id; });
        if (at == items_.end())
            continue;
        items_.erase(at);
        fresh_.erase(id);
        followers_.erase(id);
        RemovePartialFolder(id);
        removed = true;
        emit itemRemoved(id);
    }
    if (removed)
        save(); // once, however many went
    if (wasRunning)
        schedule();
}

void DownloadQueue::retry(qint64 id) {
    QueueItem *item = find(id);
    if (!item || (item->state != ItemState::Failed && item->state != ItemState::Cancelled))
        return;
    item->state = ItemState::Waiting;
    item->percent = 0;
    item->cause.clear();
    changed(id);
    schedule();
}

void DownloadQueue::resume(qint64 id) {
    QueueItem *item = find(id);
    if (!item || item->state != ItemState::Paused)
        return;
    item->state = ItemState::Waiting;
    changed(id);
    schedule();
}

void DownloadQueue::resumeFrom(qint64 id, const CheckedPage &checked, Reporter *follower) {
    const QueueItem *item = find(id);
    if (!item || item->state != ItemState::Paused)
        return;
    handOver(id, checked, follower);
    resume(id);
}

void DownloadQueue::resumeAll() {
    for (QueueItem &item : items_)
        if (item.state == ItemState::Paused) {
            item.state = ItemState::Waiting;
            emit itemChanged(item.id);
        }
    save();
    schedule();
}

void DownloadQueue::pauseAll() {
    QList<qint64> stopped;
    for (const auto &run : runs_)
        stopped.append(run.first);
    for (qint64 id : stopped)
        drop(id);
    for (QueueItem &item : items_)
        if (IsRunning(item.state) || item.state == ItemState::Waiting) {
            item.state = ItemState::Paused;
            item.partialBytes = PartialBytes(item.id);
            emit itemChanged(item.id);
        }
    save();
    emit idle();
}

void DownloadQueue::clearFinished() {
    QList<qint64> done;
    for (const QueueItem &item : items_)
        if (item.state == ItemState::Done)
            done.append(item.id);
    if (done.isEmpty())
        return;
    items_.removeIf([](const QueueItem &item) { return item.state == ItemState::Done; });
    for (qint64 id : done) {
        RemovePartialFolder(id);
        emit itemRemoved(id);
    }
    save();
}

void DownloadQueue::changed(qint64 id) {
    emit itemChanged(id);
    save();
}

void DownloadQueue::progressed(qint64 id) {
    emit itemChanged(id);
    if (!progressSave_.isActive())
        progressSave_.start();
}

void DownloadQueue::save() {
    progressSave_.stop();
    QString error;
    if (SaveQueue(stateFile_, items_, &error)) {
        saveError_.clear();
        return;
    }
    // Said once per cause, not on every change.
    if (error != saveError_) {
        saveError_ = error;
        emit saveFailed(error);
    }
}
