/*
 * Collects the ends of an album's tracks and, once none is outstanding, works on the delivered
 * files in a worker thread. ended() and loaded() lead to check(), which queues the album's id in
 * waiting_; next() takes one id, builds its AlbumWork and starts a run, after a cover fetch when
 * there are pictures to try. AlbumRun calls FinishAlbum() off the GUI thread, and runEnded()
 * updates the record and calls next() again. Either cover_ or run_ being set marks the class as
 * busy, which keeps it to one album at a time.
 */
#include "pipelines/albumfinish.h"

#include "core/fileutil.h"
#include "media/albumloudness.h"
#include "media/chaptertags.h"
#include "media/coverart.h"
#include "media/ffmpegcommand.h"
#include "media/loudnessmeter.h"
#include "pipelines/audioplan.h"
#include "pipelines/coverfetch.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QThread>

#include <sys/stat.h>

#include <algorithm>
#include <exception>

namespace {

// The file's device and inode; false when nothing (or no file) is there.
bool identity(const QString &path, quint64 *device, quint64 *inode) {
    struct stat st {};
    // lstat() does not follow a link, so a link put in the file's place counts as no file. The
    // outputs stay as they were on failure.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *device = quint64(st.st_dev);
    *inode = quint64(st.st_ino);
    return true;
}

const QueueItem *itemOf(const QList<QueueItem> &items, qint64 id) {
    for (const QueueItem &item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

// Cancelled counts as an end too, so a skipped track does not hold its album back.
bool hasEnded(ItemState state) {
    return state == ItemState::Done || state == ItemState::Failed || state == ItemState::Cancelled;
}

// The tracks' own artist when every one names the same.
QString sharedArtist(const QStringList &files) {
    QString shared;
    for (const QString &file : files) {
        const QString artist = ReadArtist(file);
        // A file without an artist counts as disagreement: "A", "A" and an empty one give an empty
        // result, not "A".
        if (artist.isEmpty() || (!shared.isEmpty() && artist != shared))
            return {};
        shared = artist;
    }
    return shared;
}

} // namespace

// Runs the stages in a fixed order: balance, tags, cover, ReplayGain. A failure with a single file
// is logged and the others go on, while a cancelled balance or measurement returns at once and
// leaves what was already written. Each list is matched by index: files, numbers, the balance's
// files and the measured tracks must stay parallel.
AlbumOutcome FinishAlbum(const AlbumWork &work, const std::atomic_bool &cancelled) {
    AlbumOutcome outcome;
    const auto name = [](const QString &file) { return QFileInfo(file).fileName(); };
    // Loudness first: the files encoded again take the tags below.
    std::optional<double> balanced;
    if (work.balance) {
        const BalanceOutcome balance = BalanceAlbum(*work.balance, cancelled);
        if (balance.cancelled) {
            outcome.cancelled = true;
            return outcome;
        }
        outcome.log += balance.log;
        // These files now have another inode under the same name; runEnded() needs the list to
        // record their new identity.
        for (qsizetype i = 0; i < balance.replaced.size(); ++i)
            if (balance.replaced.at(i))
                outcome.replaced.append(work.balance->files.at(i));
        balanced = balance.gainDb;
    }
    if (work.tags) {
        AlbumTags tags = work.album;
        if (tags.albumArtist.isEmpty())
            tags.albumArtist = sharedArtist(work.files);
        tags.total = work.total;
        for (qsizetype i = 0; i < work.files.size(); ++i) {
            // The number is the place in the album, not the index among the files that arrived.
            tags.track = work.numbers.value(i);
            if (const QString error = WriteAlbumTags(work.files.at(i), tags); !error.isEmpty())
                outcome.log.append(QStringLiteral("Album tags not written to ") +
                                   name(work.files.at(i)) + QStringLiteral(": ") + error);
        }
    }
    if (!work.cover.isEmpty())
        for (const QString &file : work.files)
            if (const QString error = EmbedCover(file, work.cover); !error.isEmpty())
                outcome.log.append(QStringLiteral("Album cover not embedded in ") + name(file) +
                                   QStringLiteral(": ") + error);
    // With three files of a five-track album the text becomes "album: 3 tracks of 5"; with all
    // five it stays "album: 5 tracks".
    QString tracks = QStringLiteral("album: %1 tracks").arg(work.files.size());
    if (work.files.size() < work.total)
        tracks += QStringLiteral(" of %1").arg(work.total);
    outcome.summary = tracks;
    if (balanced)
        outcome.summary = tracks + QStringLiteral(", album gain ") +
                          QString::number(*balanced, 'f', 2) + QStringLiteral(" dB");
    if (!work.replayGain)
        return outcome;
    // Measured after the balance, so the values describe the files as they now stand.
    const AlbumLoudness album = MeasureAlbum(work.files, work.ffmpeg, cancelled);
    if (album.cancelled) {
        outcome.cancelled = true;
        return outcome;
    }
    for (qsizetype i = 0; i < album.tracks.size(); ++i)
        if (!album.tracks.at(i).error.isEmpty())
            outcome.log.append(QStringLiteral("Album gain: not measured: ") +
                               name(work.files.at(i)) + QStringLiteral(": ") +
                               album.tracks.at(i).error);
    // Returning here leaves any gain tags already in the files untouched, since nothing has been
    // written by this stage yet.
    if (!album.integrated) {
        outcome.summary = tracks + QStringLiteral(", silent: no album gain");
        return outcome;
    }
    const ReplayGainValues values{ReplayGainDb(*album.integrated), album.peak};
    for (qsizetype i = 0; i < work.files.size(); ++i) {
        const TrackLoudness &track = album.tracks.at(i);
        if (work.trackGain && track.integrated)
            if (const QString error = WriteReplayGain(
                    work.files.at(i), {ReplayGainDb(*track.integrated), track.peak});
                !error.isEmpty())
                outcome.log.append(QStringLiteral("Track gain not written to ") +
                                   name(work.files.at(i)) + QStringLiteral(": ") + error);
        // A file whose measurement failed gets no album gain. One measured without an error but
        // without a loudness of its own still gets it, though no track gain.
        if (track.error.isEmpty())
            if (const QString error = WriteAlbumGain(work.files.at(i), values); !error.isEmpty())
                outcome.log.append(QStringLiteral("Album gain not written to ") +
                                   name(work.files.at(i)) + QStringLiteral(": ") + error);
    }
    outcome.summary = tracks + QStringLiteral(", album gain ") +
                      QString::number(values.gainDb, 'f', 2) + QStringLiteral(" dB");
    return outcome;
}

AlbumRun::AlbumRun(AlbumWork work, QObject *parent) : QObject(parent), work_(std::move(work)) {}

// The thread uses work_, cancelled_ and outcome_, so the members may not go before it has ended.
// Disconnecting first keeps finished() from being emitted by an object on its way out. thread_ is
// null when start() was never called.
AlbumRun::~AlbumRun() {
    cancelled_ = true;
    if (thread_) {
        thread_->disconnect(this);
        thread_->wait();
    }
}

void AlbumRun::start() {
    thread_.reset(QThread::create([this] {
        // Nothing thrown leaves the thread: a temporary name that cannot be
        // made ends the album's work, said in its log.
        try {
            outcome_ = FinishAlbum(work_, cancelled_);
        } catch (const std::exception &error) {
            outcome_.log.append(QStringLiteral("Album not completed: ") +
                                QString::fromUtf8(error.what()));
            outcome_.summary =
                QStringLiteral("album: %1 tracks, not completed").arg(work_.files.size());
        }
    }));
    // Connected before the start so that a very short run cannot end unheard. With this object as
    // context the lambda runs in its thread, not the worker's, and reads outcome_ only after the
    // worker's last write.
    connect(thread_.get(), &QThread::finished, this, [this] { emit finished(outcome_); });
    thread_->start();
}

AlbumFinish::AlbumFinish(const QString &folder, const QString &queue, QObject *parent)
    : QObject(parent), book_(folder, queue) {
    // The cover's fetch says what it did as the album's lines.
    connect(&reporter_, &ItemReporter::logLine, this,
            [this](const QString &line) { emit said(teller_, line); });
}

AlbumFinish::~AlbumFinish() {
    // The fetch and the run end before the reporter and the files they use go.
    delete std::exchange(cover_, nullptr);
    // Blocks until the worker has stopped, because AlbumRun's destructor waits for it.
    run_.reset();
}

// Makes and saves the record when at least two plain tracks were queued as audio. A track whose
// entry index lies outside the entries counts as a plain one, as nothing marks it as a list.
void AlbumFinish::listed(const QueueItem &page, const AudioOptions &audio,
                         const QList<QueueItem> &tracks, const QList<YtdlpEntry> &entries) {
    // A list in the list is an album of its own, once its videos are known.
    QList<QueueItem> songs;
    for (const QueueItem &track : tracks)
        if (track.entry < 0 || track.entry >= entries.size() || !entries.at(track.entry).list)
            songs.append(track);
    // One video is no album; nor is a video's picture.
    if (page.kind != DownloadKind::Audio || songs.size() < 2)
        return;
    AlbumRecord album;
    album.id = songs.constFirst().id;
    // The page's own options win over the general ones.
    const AudioOptions options = page.audioOptions.value_or(audio);
    album.tags = options.tags;
    album.replayGain = page.normalize && options.mode == AudioOptions::Mode::ReplayGain;
    // Loudness and replayGain ask for different modes, so at most one is set. The album gain also
    // needs a row whose plan decodes first; otherwise no downloads are kept and the tracks stay as
    // delivered.
    album.loudness = page.normalize && options.mode == AudioOptions::Mode::Loudness &&
                     PlanAudio(page.row, true, options).decodeFirst;
    album.row = page.row;
    album.targetLufs = options.targetLufs;
    album.ceilingDbtp = options.ceilingDbtp;
    // yt-dlp names the list in each of its entries.
    const QJsonObject info = entries.isEmpty() ? QJsonObject() : entries.constFirst().info;
    // The first key with text wins: a missing key reads as an empty string, so the loop simply
    // moves on to the next one.
    for (const char *key : {"playlist_title", "playlist"}) {
        album.title = info.value(QLatin1String(key)).toString();
        if (!album.title.isEmpty())
            break;
    }
    if (album.title.isEmpty())
        album.title = ShownTitle(page);
    for (const char *key : {"playlist_uploader", "playlist_channel"}) {
        album.artist = info.value(QLatin1String(key)).toString();
        if (!album.artist.isEmpty())
            break;
    }
    // ThumbnailCandidates() takes JSON text, so the list's pictures are put under the plain keys
    // "thumbnail" and "thumbnails" first.
    const QJsonObject pictures{{"thumbnail", info.value(QLatin1String("playlist_thumbnail"))},
                               {"thumbnails", info.value(QLatin1String("playlist_thumbnails"))}};
    album.cover = ThumbnailCandidates(QJsonDocument(pictures).toJson(QJsonDocument::Compact));
    for (const QueueItem &track : songs) {
        AlbumTrackRecord record;
        record.item = track.id;
        album.tracks.append(record);
    }
    // The result is not needed to go on: the record is in the book's map even if the file could
    // not be written, and only a later run would miss it.
    book_.put(album);
}

QString AlbumFinish::keptDownload(qint64 item) {
    const AlbumRecord *album = book_.albumOf(item);
    return album && album->loudness ? book_.keptDownload(album->id, item) : QString();
}

// Records how one track ended and lets check() decide whether the album is ready. It may come more
// than once for an item that is tried again, and each time it replaces what was recorded before.
// An item of no album is ignored.
void AlbumFinish::ended(qint64 item, const JobResult &result, const QList<QueueItem> &items) {
    AlbumRecord *album = book_.albumOf(item);
    if (!album)
        return;
    for (AlbumTrackRecord &track : album->tracks) {
        if (track.item != item)
            continue;
        track.ended = true;
        // Cleared first, so a failed, skipped or vanished result leaves an empty path, which
        // next() and runEnded() read as not delivered.
        track.path.clear();
        // A file of an earlier download (skipped) is not this album's to change.
        if (result.status == JobResult::Status::Done && !result.skipped &&
            identity(result.path, &track.device, &track.inode))
            track.path = result.path;
    }
    // A retry reopens a completed album, so that it is completed again with the new file; saved at
    // once in case the run is killed before check() gets through.
    album->completed = false;
    book_.put(*album);
    teller_ = item;
    check(*album, items);
}

void AlbumFinish::loaded(const QList<QueueItem> &items) {
    book_.load();
    // By id: completing one may remove its record from the book.
    QList<qint64> ids;
    for (const auto &[id, album] : book_.albums())
        ids.append(id);
    // Each id is looked up afresh, because check() can reach next(), which may have removed other
    // albums too.
    for (qint64 id : ids) {
        const auto found = book_.albums().find(id);
        if (found == book_.albums().end())
            continue;
        AlbumRecord &album = found->second;
        if (!album.completed) {
            // No item has just ended here, so the album's last track lends its log.
            teller_ = album.tracks.constLast().item;
            check(album, items);
            continue;
        }
        // Completed, and none of its tracks can be tried again: it is done with.
        bool open = false;
        // Only a queued item in another state than Done keeps the record; one removed from the
        // queue does not. With tracks Done, Done and Failed the record stays, and once the failed
        // item is removed it goes at the next load.
        for (const AlbumTrackRecord &track : album.tracks)
            if (const QueueItem *queued = itemOf(items, track.item))
                open = open || queued->state != ItemState::Done;
        if (!open)
            book_.remove(id);
    }
}

// Returns without queuing as soon as one track is still to come. Otherwise it fills in ends that
// were never recorded, saves the record and queues the album. The reference may be dead on return,
// as next() can remove the record, so callers must not use it afterwards.
void AlbumFinish::check(AlbumRecord &album, const QList<QueueItem> &items) {
    for (AlbumTrackRecord &track : album.tracks) {
        if (track.ended)
            continue;
        const QueueItem *queued = itemOf(items, track.item);
        if (queued && !hasEnded(queued->state))
            return; // still to come
        // Ended before its end was recorded (a run killed in between), or removed.
        track.ended = true;
        if (queued && queued->state == ItemState::Done &&
            identity(queued->path, &track.device, &track.inode))
            track.path = queued->path;
    }
    book_.put(album);
    // An id waits only once, however often its tracks end. The running album has already left the
    // queue, so a retry during its run can queue it again. When busy, runEnded() calls next() for
    // it.
    if (std::find(waiting_.begin(), waiting_.end(), album.id) == waiting_.end())
        waiting_.push_back(album.id);
    if (!busy())
        next();
}

// Drops ids whose record is gone or has no usable file, and returns as soon as it has started one
// album. The caller must make sure that nothing is running.
void AlbumFinish::next() {
    while (!waiting_.empty()) {
        const qint64 id = waiting_.front();
        waiting_.pop_front();
        const auto found = book_.albums().find(id);
        if (found == book_.albums().end())
            continue;
        const AlbumRecord &album = found->second;
        AlbumWork work;
        // Counts every track, delivered or not: if the second of three is missing, the files get
        // numbers 1 and 3, each with a total of 3.
        work.total = int(album.tracks.size());
        work.album.album = album.title;
        work.album.albumArtist = album.artist;
        work.tags = album.tags;
        work.replayGain = album.replayGain;
        work.ffmpeg = DefaultFfmpeg();
        if (album.loudness) {
            BalanceWork balance;
            balance.row = album.row;
            balance.options.mode = AudioOptions::Mode::Loudness;
            balance.options.targetLufs = album.targetLufs;
            balance.options.ceilingDbtp = album.ceilingDbtp;
            balance.ffmpeg = work.ffmpeg;
            balance.lame = FindProgram(QStringLiteral("lame"));
            // work.balance is set only once the folder is there. If that throws, it stays empty
            // and the album still gets its tags and cover.
            try {
                balance.tempFolder = PrivateTempFolder();
                work.balance = balance;
            } catch (const std::exception &error) {
                emit said(teller_, QStringLiteral("Album: the tracks keep their own gain: ") +
                                       QString::fromUtf8(error.what()));
            }
        }
        for (qsizetype i = 0; i < album.tracks.size(); ++i) {
            const AlbumTrackRecord &track = album.tracks.at(i);
            // A path alone is not enough: device and inode must match the recorded ones, or a file
            // the user has put there since would be changed.
            quint64 device = 0, inode = 0;
            // Only the file this album delivered, still there as it was.
            if (track.path.isEmpty() || !identity(track.path, &device, &inode) ||
                device != track.device || inode != track.inode ||
                !CarriesTags(QLatin1Char('.') + QFileInfo(track.path).suffix()))
                continue;
            work.files.append(track.path);
            work.numbers.append(int(i) + 1);
            // Appended in step with work.files, so that index i means the same track in all the
            // lists FinishAlbum() reads.
            if (work.balance) {
                work.balance->files.append(track.path);
                work.balance->sources.append(book_.keptDownload(id, track.item));
            }
        }
        // With nothing to work on, the record and its kept downloads go without a run, and the
        // loop tries the next album.
        if (work.files.isEmpty()) {
            book_.remove(id);
            continue;
        }
        // Set before either branch, because runEnded() finds the record by it.
        running_ = id;
        if (album.tags && !album.cover.isEmpty())
            return fetchCover(std::move(work), album.cover);
        return startRun(std::move(work));
    }
}

// The handler holds its own copy of the work, so the one here is still whole for the catch block
// below. During the fetch cover_ alone keeps busy() true.
void AlbumFinish::fetchCover(AlbumWork work, const QStringList &candidates) {
    cover_ = new CoverFetch(reporter_, temporaries_, work.ffmpeg, this);
    connect(cover_, &CoverFetch::finished, this, [this, work](const QString &jpeg) mutable {
        // It emitted from inside itself: it goes once the emit has returned.
        std::exchange(cover_, nullptr)->deleteLater();
        // FinishAlbum() embeds nothing when this is empty, so the run starts either way.
        work.cover = jpeg;
        startRun(std::move(work));
    });
    try {
        cover_->start(candidates, PrivateTempFolder());
    } catch (const std::exception &error) {
        // The album goes on without the page's picture.
        emit said(teller_,
                  QStringLiteral("Album cover left out: ") + QString::fromUtf8(error.what()));
        // Deleting it also ends its connection, so the handler above cannot start a second run.
        delete std::exchange(cover_, nullptr);
        startRun(std::move(work));
    }
}

// run_ must be empty here: replacing a live run would destroy it and block until its thread had
// ended.
void AlbumFinish::startRun(AlbumWork work) {
    run_ = std::make_unique<AlbumRun>(std::move(work));
    connect(run_.get(), &AlbumRun::finished, this, &AlbumFinish::runEnded);
    run_->start();
}

// The outcome is a reference into the AlbumRun that emitted it, so that object must outlive this
// call. Releasing run_ also makes busy() false, which check() and the end of this method rely on.
void AlbumFinish::runEnded(const AlbumOutcome &outcome) {
    // It emitted from inside itself: it goes once the emit has returned.
    run_.release()->deleteLater();
    // Not earlier, since the run embedded the picture from this file.
    temporaries_.removeAll(); // the page's picture
    for (const QString &line : outcome.log)
        emit said(teller_, line);
    emit said(teller_, outcome.summary);
    // Files encoded again must get their new identity recorded: with the old inode, a later
    // completion would take them for the user's and pass them over.
    if (const auto found = book_.albums().find(running_); found != book_.albums().end()) {
        // A file encoded again is the album's own under its name.
        for (AlbumTrackRecord &track : found->second.tracks)
            if (outcome.replaced.contains(track.path))
                identity(track.path, &track.device, &track.inode);
        // Every track arrived: nothing of it can be tried again.
        const QList<AlbumTrackRecord> &tracks = found->second.tracks;
        if (std::all_of(tracks.begin(), tracks.end(),
                        [](const AlbumTrackRecord &track) { return !track.path.isEmpty(); })) {
            book_.remove(running_);
        } else {
            // With four of five tracks delivered the record and the kept downloads stay, so that a
            // retry of the fifth can complete the album again.
            found->second.completed = true;
            book_.put(found->second);
        }
    }
    // Reset before next(), which sets it anew when it starts another album.
    running_ = 0;
    next();
    // Said only from here, after a run: the queue's own end says the rest.
    if (!busy())
        emit idle();
}
