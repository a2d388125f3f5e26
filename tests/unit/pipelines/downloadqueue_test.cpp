#include "core/fileutil.h"
#include "core/queuestore.h"
#include "demosite.h"
#include "pipelines/downloadqueue.h"
#include "watchpage.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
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
        item.quality = DemoWatchLabels().at(0);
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

TEST_F(DownloadQueueTest, AFailedItemNamesItsCause) {
    DownloadQueue queue(stateFile());
    QueueItem missing = video(site.baseUrl() + "/nothing-here");
    const qint64 a = queue.add(missing);
    QueueItem lacking = video(site.watchUrl());
    lacking.quality = "Medium - WebM"; // no such label and no height to go by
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
