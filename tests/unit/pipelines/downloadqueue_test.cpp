#include "../media/audiometer.h"
#include "canary.h"
#include "core/audiooptions.h"
#include "core/fileutil.h"
#include "core/joblock.h"
#include "core/queuestore.h"
#include "demosite.h"
#include "fifoguard.h"
#include "otherpages.h"
#include "pageanalysis/ytdlpprogram.h"
#include "pipelines/downloadqueue.h"
#include "watchpage.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The demo site on loopback, a private temporary folder, state folder and
// download folder; the real check, transfer and ffmpeg.
class DownloadQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        qputenv("TMPDIR", QDir(root.path()).filePath("tmp").toUtf8());
        qputenv("XDG_STATE_HOME", QDir(root.path()).filePath("state").toUtf8());
        ASSERT_TRUE(QDir().mkpath(root.path() + "/tmp"));
        ASSERT_TRUE(QDir().mkpath(userDir()));
        ASSERT_TRUE(site.prepareMedia(TAVRIX_BINARY_DIR "/tests/queue-media"));
        ASSERT_TRUE(site.listen());
    }
    void TearDown() override {
        qunsetenv("TMPDIR");
        qunsetenv("XDG_STATE_HOME");
    }

    QString userDir() const { return root.path() + "/user"; }
    QString stateFile() const { return StateFolder() + "queue.json"; }

    // The demo watch page with each stream sent at bytesPerSecond.
    QString slowPage(int bytesPerSecond) {
        QByteArray page = DemoWatchPage(site.baseUrl());
        const QByteArray id = "%26id%3D" + QUrl::toPercentEncoding(DemoWatchPath().section('=', 1));
        page.replace(id,
                     id + QUrl::toPercentEncoding("&rate=" + QByteArray::number(bytesPerSecond)));
        site.addPage("/slow", page);
        return site.baseUrl() + "/slow?v=x";
    }

    QueueItem video(const QString &url) const {
        QueueItem item;
        item.pageUrl = url;
        item.folder = userDir();
        item.row = 0;
        item.quality.text = DemoWatchLabels().at(0);
        return item;
    }

    // Runs the event loop until every item has ended or ms have passed.
    static bool waitIdle(DownloadQueue &queue, int ms = 60000) {
        auto busy = [&] {
            for (const QueueItem &item : queue.items())
                if (IsRunning(item.state) || item.state == ItemState::Waiting)
                    return true;
            return false;
        };
        return QTest::qWaitFor([&] { return !busy(); }, ms);
    }

    QTemporaryDir root;
    DemoSite site;
};

} // namespace

TEST_F(DownloadQueueTest, TwoRunAtOnceAndTheSameTitleTwiceKeepsBothFiles) {
    const QString page = slowPage(100000);
    DownloadQueue queue(stateFile());
    int mostRunning = 0;
    QObject::connect(&queue, &DownloadQueue::itemChanged, [&] {
        int running = 0;
        for (const QueueItem &item : queue.items())
            running += item.state == ItemState::Downloading;
        mostRunning = qMax(mostRunning, running);
    });
    const qint64 a = queue.add(video(page));
    const qint64 b = queue.add(video(page));
    const qint64 c = queue.add(video(site.watchUrl()));
    ASSERT_TRUE(waitIdle(queue));

    EXPECT_EQ(mostRunning, 2); // the default, never more
    QStringList paths;
    for (qint64 id : {a, b, c}) {
        const QueueItem *item = queue.item(id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->state, ItemState::Done) << item->cause.toStdString();
        EXPECT_EQ(item->title, DemoWatchTitle());
        EXPECT_TRUE(item->cause.isEmpty());
        paths << QFileInfo(item->path).fileName();
    }
    // One title, three files, nothing overwritten.
    paths.sort();
    const QString stem = FileNameTitle(DemoWatchTitle());
    EXPECT_EQ(paths, QStringList({stem + "(1).MP4", stem + "(2).MP4", stem + ".MP4"}));
    const QByteArray served = [&] {
        QFile f(QString(TAVRIX_BINARY_DIR "/tests/queue-media/clip.mp4"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    for (const QString &name : paths) {
        QFile f(userDir() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), served) << name.toStdString();
    }
    // Done items leave no partial folder and no temporary file behind.
    EXPECT_TRUE(
        QDir(StateFolder() + "partial").entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(QDir(root.path() + "/tmp").entryList(QDir::Files).size(), 0);
}

// Another process's job holds the temporary folder: the item waits for it,
// saying so, and starts once it is free.
TEST_F(DownloadQueueTest, AnItemWaitsForAnotherProcesssJob) {
    QLockFile other(PrivateTempFolder() + "job.lock"); // as another process holds it
    ASSERT_TRUE(other.tryLock(0));
    DownloadQueue queue(stateFile());
    QStringList log;
    QObject::connect(&queue, &DownloadQueue::itemLog,
                     [&](qint64, const QString &line) { log << line; });
    const qint64 id = queue.add(video(site.watchUrl()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return log.contains("waiting for another Tavrix job to end ..."); }, 30000));
    QTest::qWait(3 * JobLock::kRetryMs);
    EXPECT_TRUE(QDir(userDir()).entryList(QDir::Files).isEmpty());
    other.unlock();
    ASSERT_TRUE(waitIdle(queue));
    EXPECT_EQ(queue.item(id)->state, ItemState::Done) << queue.item(id)->cause.toStdString();
}

TEST_F(DownloadQueueTest, CancelRemoveAndRetry) {
    const QString page = slowPage(20000);
    DownloadQueue queue(stateFile());
    queue.setMaxRunning(1);
    const qint64 a = queue.add(video(page));
    const qint64 b = queue.add(video(page));
    const qint64 c = queue.add(video(site.watchUrl()));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return queue.item(a)->state == ItemState::Downloading; }, 30000));
    EXPECT_EQ(queue.item(b)->state, ItemState::Waiting); // one at a time

    queue.cancel(a);
    queue.remove(b);
    EXPECT_EQ(queue.item(b), nullptr);
    ASSERT_TRUE(waitIdle(queue));
    EXPECT_EQ(queue.item(a)->state, ItemState::Cancelled);
    EXPECT_EQ(queue.item(c)->state, ItemState::Done);
    EXPECT_EQ(QDir(userDir()).entryList(QDir::Files).size(), 1);

    // A cancelled item runs again on retry; Done ones clear away.
    site.addPage("/slow", DemoWatchPage(site.baseUrl()));
    queue.retry(a);
    ASSERT_TRUE(waitIdle(queue));
    EXPECT_EQ(queue.item(a)->state, ItemState::Done);
    queue.clearFinished();
    EXPECT_TRUE(queue.items().isEmpty());
    EXPECT_TRUE(LoadQueue(stateFile()).items.isEmpty());
}

// The pages of waiting items are read ahead of their turn, together: fewer
// yt-dlp runs than pages, the items shown waiting until they run, and one
// cancelled while its page is read ends alone.
TEST_F(DownloadQueueTest, WaitingItemsAreReadAheadTogetherAndCancelledAlone) {
    QString why;
    if (FindYtdlp(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    auto html5 = [&](const QString &path, const QByteArray &media) {
        site.addPage(path, "<!DOCTYPE html><html><head><title>Page" + path.toUtf8() +
                               "</title></head><body><video><source src=\"" + media +
                               "\" type=\"video/mp4\"></video></body></html>");
        QueueItem item;
        item.pageUrl = site.baseUrl() + path;
        item.folder = userDir();
        return item;
    };
    DownloadQueue queue(stateFile());
    queue.setMaxRunning(1);
    // The first is slow to download, so the others wait behind it.
    QList<qint64> ids{queue.add(html5("/p1", "/media/clip.mp4?rate=40000"))};
    for (const QString path : {"/p2", "/p3", "/p4"})
        ids << queue.add(html5(path, "/media/clip.mp4"));
    QueueItem late = html5("/late", "/media/clip.mp4");
    late.pageUrl += "?delay=5000";
    const qint64 cancelled = queue.add(late);
    QObject::connect(&site, &DemoSite::requestReceived,
                     [&](const QByteArray &, const QByteArray &target) {
                         if (target.startsWith("/late"))
                             QTimer::singleShot(0, &queue, [&] { queue.cancel(cancelled); });
                     });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return queue.item(ids.first())->state == ItemState::Downloading; }, 30000));
    for (qint64 id : ids.mid(1))
        EXPECT_EQ(queue.item(id)->state, ItemState::Waiting);
    ASSERT_TRUE(waitIdle(queue));
    for (qint64 id : ids)
        EXPECT_EQ(queue.item(id)->state, ItemState::Done) << queue.item(id)->cause.toStdString();
    EXPECT_EQ(queue.item(cancelled)->state, ItemState::Cancelled);
    EXPECT_LT(queue.ytdlpBatch().runsStarted(), 4);
    EXPECT_EQ(QDir(userDir()).entryList(QDir::Files).size(), 4);
}

TEST_F(DownloadQueueTest, AFailedItemNamesItsCause) {
    DownloadQueue queue(stateFile());
    QueueItem missing = video(site.baseUrl() + "/nothing-here");
    const qint64 a = queue.add(missing);
    QueueItem lacking = video(site.watchUrl());
    lacking.quality.text = "Medium - WebM"; // no such label and no height to go by
    const qint64 b = queue.add(lacking);
    ASSERT_TRUE(waitIdle(queue));
    EXPECT_EQ(queue.item(a)->state, ItemState::Failed);
    EXPECT_FALSE(queue.item(a)->cause.isEmpty());
    EXPECT_EQ(queue.item(b)->state, ItemState::Failed);
    EXPECT_TRUE(queue.item(b)->cause.contains("Medium - WebM"))
        << queue.item(b)->cause.toStdString();
    EXPECT_TRUE(QDir(userDir()).entryList(QDir::Files).isEmpty());
}

TEST_F(DownloadQueueTest, ARestartFindsUnfinishedItemsPaused) {
    const QString page = slowPage(20000);
    qint64 running = 0, waiting = 0, done = 0;
    {
        DownloadQueue queue(stateFile());
        queue.setMaxRunning(1);
        done = queue.add(video(site.watchUrl()));
        running = queue.add(video(page));
        waiting = queue.add(video(page));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return queue.item(running)->state == ItemState::Downloading; }, 30000));
        // The window closes with the item running: it stops, its partial files kept.
    }
    // A partial folder of no item goes at the next start.
    const QString orphan = StateFolder() + "partial/99";
    ASSERT_TRUE(QDir().mkpath(orphan));

    DownloadQueue queue(stateFile());
    EXPECT_TRUE(queue.load().isEmpty());
    ASSERT_EQ(queue.items().size(), 3);
    EXPECT_EQ(queue.item(done)->state, ItemState::Done);
    EXPECT_EQ(queue.item(running)->state, ItemState::Paused);
    EXPECT_EQ(queue.item(waiting)->state, ItemState::Paused);
    EXPECT_FALSE(QFileInfo::exists(orphan));
    EXPECT_FALSE(queue.running());

    // Resumed, both arrive; new ids never repeat the loaded ones.
    site.addPage("/slow", DemoWatchPage(site.baseUrl()));
    queue.resumeAll();
    const qint64 more = queue.add(video(site.watchUrl()));
    EXPECT_GT(more, waiting);
    ASSERT_TRUE(waitIdle(queue));
    for (const QueueItem &item : queue.items())
        EXPECT_EQ(item.state, ItemState::Done) << item.cause.toStdString();
    EXPECT_EQ(QDir(userDir()).entryList(QDir::Files).size(), 4);
}

TEST_F(DownloadQueueTest, ADamagedSavedQueueIsReportedNotEmptiedSilently) {
    QFile f(stateFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"items\": [");
    f.close();
    DownloadQueue queue(stateFile());
    const QString warning = queue.load();
    EXPECT_TRUE(warning.contains("damaged")) << warning.toStdString();
    EXPECT_TRUE(queue.items().isEmpty());
    EXPECT_EQ(QDir(StateFolder()).entryList({"queue.json.damaged-*"}).size(), 1);
}

TEST_F(DownloadQueueTest, AWholePageOfSeveralVideosBecomesOneItemPerChosenVideo) {
    QString why;
    if (FindYtdlp(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    DownloadQueue queue(stateFile());
    QueueItem page = video(site.baseUrl() + DemoSeveralPath());
    page.quality = {};
    page.wholePage = true;
    page.entries = "1,3";
    int pageRequests = 0;
    QObject::connect(&site, &DemoSite::requestReceived,
                     [&](const QByteArray &, const QByteArray &target) {
                         pageRequests += target == DemoSeveralPath().toUtf8();
                     });
    const qint64 id = queue.add(page);
    ASSERT_TRUE(waitIdle(queue, 120000));
    // The page's answer served its videos: one check in all, not one per video.
    EXPECT_EQ(pageRequests, 2) << "our fetch and yt-dlp's";
    EXPECT_EQ(queue.item(id), nullptr); // gave way to its videos
    ASSERT_EQ(queue.items().size(), 2);
    const QStringList clips = DemoSeveralClips();
    const int entries[] = {0, 2};
    for (int i = 0; i < 2; ++i) {
        const QueueItem &item = queue.items().at(i);
        SCOPED_TRACE(item.cause.toStdString());
        EXPECT_EQ(item.entry, entries[i]);
        ASSERT_EQ(item.state, ItemState::Done);
        EXPECT_TRUE(item.title.endsWith(QString(" (%1)").arg(entries[i] + 1)))
            << item.title.toStdString();
        QFile got(item.path),
            served(TAVRIX_BINARY_DIR "/tests/queue-media/" + clips.at(entries[i]));
        ASSERT_TRUE(got.open(QIODevice::ReadOnly) && served.open(QIODevice::ReadOnly));
        EXPECT_EQ(got.readAll(), served.readAll());
    }

    // None of the chosen numbers on the page: the item fails and says so.
    page.entries = "7-9";
    const qint64 none = queue.add(page);
    ASSERT_TRUE(waitIdle(queue, 120000));
    ASSERT_NE(queue.item(none), nullptr);
    EXPECT_EQ(queue.item(none)->state, ItemState::Failed);
    EXPECT_TRUE(queue.item(none)->cause.contains("3 videos"))
        << queue.item(none)->cause.toStdString();
}

// A video of a list is found again by what yt-dlp names it, wherever it
// has moved; one the list no longer holds fails and says so, and its
// neighbour is not taken in its place.
TEST_F(DownloadQueueTest, AListedVideoIsFoundByItsKeyNotItsPlace) {
    QString why;
    if (FindYtdlp(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    DownloadQueue queue(stateFile());
    QueueItem moved = video(site.baseUrl() + DemoSeveralPath());
    moved.quality = {};
    moved.entry = 0; // where it once was
    moved.videoKey = "html5mediaembed:several-3";
    QueueItem gone = moved;
    gone.entry = 1;
    gone.videoKey = "html5mediaembed:several-9";
    QueueItem shared = moved;
    shared.videoKey = "html5mediaembed:several-1";
    int pageRequests = 0;
    QObject::connect(&site, &DemoSite::requestReceived,
                     [&](const QByteArray &, const QByteArray &target) {
                         pageRequests += target == DemoSeveralPath().toUtf8();
                     });
    queue.setMaxRunning(1);
    const qint64 movedId = queue.add(moved);
    const qint64 goneId = queue.add(gone);
    const qint64 sharedId = queue.add(shared);
    ASSERT_TRUE(waitIdle(queue, 120000));
    // The list read for the first serves the third; the second, not in it, reads it again.
    EXPECT_EQ(pageRequests, 4) << "our fetch and yt-dlp's, twice";
    EXPECT_EQ(queue.item(sharedId)->state, ItemState::Done);
    ASSERT_EQ(queue.item(movedId)->state, ItemState::Done)
        << queue.item(movedId)->cause.toStdString();
    QFile got(queue.item(movedId)->path),
        served(TAVRIX_BINARY_DIR "/tests/queue-media/" + DemoSeveralClips().at(2));
    ASSERT_TRUE(got.open(QIODevice::ReadOnly) && served.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), served.readAll());
    EXPECT_EQ(queue.item(goneId)->state, ItemState::Failed);
    EXPECT_TRUE(queue.item(goneId)->cause.contains("the list no longer holds this video"))
        << queue.item(goneId)->cause.toStdString();
}

// Partial folders belong to the items of every queue saved beside ours; when
// one of those files cannot be read, none is taken for an orphan.
TEST_F(DownloadQueueTest, PartialFoldersOfAnotherQueueAreKept) {
    QueueItem theirs = video(site.watchUrl());
    theirs.id = 42;
    theirs.state = ItemState::Paused;
    QString error;
    ASSERT_TRUE(SaveQueue(StateFolder() + "cli-queue.json", {theirs}, &error));
    ASSERT_TRUE(QDir().mkpath(StateFolder() + "partial/42"));
    ASSERT_TRUE(QDir().mkpath(StateFolder() + "partial/43"));
    {
        DownloadQueue queue(stateFile());
        queue.load();
    }
    EXPECT_TRUE(QFileInfo::exists(StateFolder() + "partial/42"));
    EXPECT_FALSE(QFileInfo::exists(StateFolder() + "partial/43"));

    QFile other(StateFolder() + "cli-queue.json");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("{\"items\": [");
    other.close();
    {
        DownloadQueue queue(stateFile());
        queue.load();
    }
    EXPECT_TRUE(QFileInfo::exists(StateFolder() + "partial/42"));

    // Nor is one that is a FIFO waited on.
    ASSERT_TRUE(QFile::remove(StateFolder() + "cli-queue.json"));
    const FifoGuard fifo(StateFolder() + "cli-queue.json", 10000);
    ASSERT_TRUE(fifo.made());
    DownloadQueue queue(stateFile());
    queue.load();
    EXPECT_FALSE(fifo.hung());
    EXPECT_TRUE(QFileInfo::exists(StateFolder() + "partial/42"));
}

// Items run with the settings the queue is handed, an item's own audio
// options over them; an audio.cfg that says otherwise is not read.
TEST_F(DownloadQueueTest, ItemsTakeTheSettingsTheyAreHandedNotTheFiles) {
    const QString cfg = SettingsFolder() + AudioSettingsName();
    ASSERT_TRUE(QDir().mkpath(SettingsFolder()));
    QFile file(cfg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("tags=1\n");
    file.close();

    DownloadQueue queue(stateFile());
    AudioOptions untagged;
    untagged.tags = false;
    queue.setAudioOptions(untagged);
    QueueItem item = video(site.watchUrl());
    item.kind = DownloadKind::Audio;
    item.row = 2; // MP3
    const qint64 plain = queue.add(item);
    item.audioOptions = AudioOptions{}; // tags on
    const qint64 own = queue.add(item);
    ASSERT_TRUE(waitIdle(queue));
    QFile::remove(cfg);

    for (const auto &[id, tagged] : {std::pair{plain, false}, std::pair{own, true}}) {
        SCOPED_TRACE(tagged);
        const QueueItem *done = queue.item(id);
        ASSERT_NE(done, nullptr);
        ASSERT_EQ(done->state, ItemState::Done) << done->cause.toStdString();
        EXPECT_EQ(ProbeTag(done->path, "title").isEmpty(), !tagged);
    }
}

// An item follows the phase its job's running step tells: downloading, then
// converting, then done.
TEST_F(DownloadQueueTest, AnItemFollowsThePhasesOfItsJob) {
    DownloadQueue queue(stateFile());
    QueueItem converted = video(site.watchUrl());
    converted.row = 2;
    QList<ItemState> states;
    QObject::connect(&queue, &DownloadQueue::itemChanged, [&](qint64 id) {
        const ItemState now = queue.item(id)->state;
        if (states.isEmpty() || states.constLast() != now)
            states << now;
    });
    const qint64 id = queue.add(converted);
    ASSERT_TRUE(waitIdle(queue));
    EXPECT_EQ(queue.item(id)->state, ItemState::Done) << queue.item(id)->cause.toStdString();
    EXPECT_EQ(states, (QList<ItemState>{ItemState::Checking, ItemState::Downloading,
                                        ItemState::Converting, ItemState::Done}));
}

// A failed item's result names the kind of its cause.
TEST_F(DownloadQueueTest, AFailedItemCarriesTheKindOfItsCause) {
    QFile file(root.path() + "/a-file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QueueItem intoAFile = video(site.watchUrl());
    intoAFile.folder = file.fileName();
    QueueItem lostEntry = video(site.watchUrl()); // a page of one video, asked for its fourth
    lostEntry.entry = 3;
    const struct {
        const char *name;
        QueueItem item;
        CauseKind kind;
    } cases[] = {
        {"folder is a file", intoAFile, CauseKind::Local},
        {"entry no longer listed", lostEntry, CauseKind::NoVideo},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DownloadQueue queue(stateFile());
        QSignalSpy finished(&queue, &DownloadQueue::itemFinished);
        queue.add(c.item);
        ASSERT_TRUE(finished.wait(30000));
        const JobResult result = finished.first().at(1).value<JobResult>();
        EXPECT_EQ(result.status, JobResult::Status::Failed);
        EXPECT_EQ(result.kind, c.kind) << result.cause.toStdString();
    }
}

// A link planted in the state folder (the folder itself, partial, an
// orphan's or a paused item's partial folder) leaves the folder it points
// to as it was, at the queue's load and through a download to its end.
TEST_F(DownloadQueueTest, LinksInTheStateFolderLeadNowhere) {
    const QString state = root.path() + "/state/Tavrix";
    const qint64 paused = 777;
    const struct {
        const char *name;
        QString link;
        bool saved; // the saved queue holds the paused item
    } cases[] = {
        {"the state folder", state, false},
        {"partial", state + "/partial", false},
        {"an orphan's partial folder", state + "/partial/12345", false},
        {"a paused item's partial folder", state + "/partial/" + QString::number(paused), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root.path() + "/state").removeRecursively();
        const Canary canary(root.path() + "/canary");
        if (c.saved) {
            QueueItem item = video(site.watchUrl());
            item.id = paused;
            item.state = ItemState::Paused;
            QString error;
            ASSERT_TRUE(SaveQueue(stateFile(), {item}, &error)) << error.toStdString();
        }
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.link).path()));
        ASSERT_TRUE(QFile::link(canary.path(), c.link));
        {
            DownloadQueue queue(stateFile());
            EXPECT_EQ(queue.load(), "");
            if (c.saved)
                queue.resumeAll();
            else
                queue.add(video(site.watchUrl()));
            ASSERT_TRUE(waitIdle(queue));
            ASSERT_EQ(queue.items().size(), 1);
            EXPECT_EQ(queue.items().first().state, ItemState::Done)
                << queue.items().first().cause.toStdString();
        }
        EXPECT_EQ(canary.changes(), "");
        EXPECT_TRUE(QDir(state + "/partial")
                        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                        .isEmpty());
        QDir(userDir()).removeRecursively();
        QDir().mkpath(userDir());
    }
}
