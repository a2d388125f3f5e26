#include "core/queuestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class QueueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        qputenv("XDG_STATE_HOME", (root.path() + "/state").toUtf8());
    }
    void TearDown() override { qunsetenv("XDG_STATE_HOME"); }

    QString file() const { return StateFolder() + "queue.json"; }
    static QByteArray bytes(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir root;
};

QueueItem Sample() {
    QueueItem a;
    a.id = 1765900000000123; // past 2^53 / 1000: must survive as text
    a.pageUrl = "https://example.org/watch?v=1&x=ü";
    a.entry = 3;
    a.title = "Ein Lied: \"Teil 1\"";
    a.audio = true;
    a.row = 2;
    a.folder = "/home/u/Music";
    a.quality = "720p60 - MP4 HDR";
    a.normalize = true;
    AudioOptions o;
    o.mode = AudioOptions::Mode::Loudness;
    o.targetLufs = -16;
    o.ceilingDbtp = -2;
    o.tags = false;
    a.audioOptions = o;
    a.state = ItemState::Paused;
    a.percent = 42;
    a.keptBytes = 5000000000;
    return a;
}

} // namespace

TEST_F(QueueStoreTest, StateFolderIsPrivateAndFollowsXdgStateHome) {
    EXPECT_EQ(StateFolder(), root.path() + "/state/Tavrix/");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(StateFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700);
    // A relative value is ignored, as the base directory rules say.
    qputenv("XDG_STATE_HOME", "relative/state");
    EXPECT_EQ(StateFolder(), QDir::homePath() + "/.local/state/Tavrix/");
}

TEST_F(QueueStoreTest, SavedItemsLoadAsTheyWere) {
    QueueItem done;
    done.id = 7;
    done.pageUrl = "http://127.0.0.1/watch";
    done.state = ItemState::Done;
    done.path = "/home/u/Downloads/A(1).mp4";
    done.cause = "kept elsewhere";
    const QList<QueueItem> items{Sample(), done};

    QString error;
    ASSERT_TRUE(SaveQueue(file(), items, &error)) << error.toStdString();
    ASSERT_TRUE(SaveQueue(file(), items, &error)) << error.toStdString(); // over the old one
    // Nothing left beside it but the file itself.
    EXPECT_EQ(QDir(StateFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"queue.json"});

    const QueueLoad load = LoadQueue(file());
    EXPECT_TRUE(load.warning.isEmpty()) << load.warning.toStdString();
    ASSERT_EQ(load.items.size(), 2);
    const QueueItem &a = load.items.at(0);
    const QueueItem s = Sample();
    EXPECT_EQ(a.id, s.id);
    EXPECT_EQ(a.pageUrl, s.pageUrl);
    EXPECT_EQ(a.entry, s.entry);
    EXPECT_EQ(a.title, s.title);
    EXPECT_EQ(a.audio, s.audio);
    EXPECT_EQ(a.row, s.row);
    EXPECT_EQ(a.folder, s.folder);
    EXPECT_EQ(a.quality, s.quality);
    EXPECT_EQ(a.normalize, s.normalize);
    ASSERT_TRUE(a.audioOptions.has_value());
    EXPECT_EQ(a.audioOptions->mode, AudioOptions::Mode::Loudness);
    EXPECT_DOUBLE_EQ(a.audioOptions->targetLufs, -16);
    EXPECT_DOUBLE_EQ(a.audioOptions->ceilingDbtp, -2);
    EXPECT_FALSE(a.audioOptions->tags);
    EXPECT_EQ(a.state, ItemState::Paused);
    EXPECT_EQ(a.percent, 42);
    EXPECT_EQ(a.keptBytes, s.keptBytes);
    const QueueItem &b = load.items.at(1);
    EXPECT_FALSE(b.audioOptions.has_value());
    EXPECT_EQ(b.state, ItemState::Done);
    EXPECT_EQ(b.path, done.path);
    EXPECT_EQ(b.cause, done.cause);

    // No file: an empty queue and nothing to say.
    const QueueLoad none = LoadQueue(StateFolder() + "none.json");
    EXPECT_TRUE(none.items.isEmpty());
    EXPECT_TRUE(none.warning.isEmpty());
}

TEST_F(QueueStoreTest, ADamagedFileIsKeptAsideAndReported) {
    const QByteArray cases[] = {
        "{\"version\":1,\"items\":[{\"id\":\"5\",\"pageUrl\":\"http://a\",\"state\":\"wa", // cut
                                                                                           // short
        "[1,2,3]",
        "{\"items\":{}}",
        "{\"items\":[{\"id\":\"5\",\"pageUrl\":\"http://a\",\"state\":\"flying\"}]}",
        "{\"items\":[{\"pageUrl\":\"http://a\",\"state\":\"done\"}]}",
    };
    for (const QByteArray &content : cases) {
        SCOPED_TRACE(content.constData());
        QDir(StateFolder()).removeRecursively();
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();

        const QueueLoad load = LoadQueue(file());
        EXPECT_TRUE(load.items.isEmpty());
        const QStringList aside = QDir(StateFolder()).entryList({"queue.json.damaged-*"});
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(load.warning.contains(StateFolder() + aside.first()))
            << load.warning.toStdString();
        EXPECT_EQ(bytes(StateFolder() + aside.first()), content);
        EXPECT_FALSE(QFileInfo::exists(file()));
    }
}

TEST_F(QueueStoreTest, StateTextsForLists) {
    QueueItem item;
    const struct {
        ItemState state;
        int percent;
        QString cause;
        qint64 kept;
        QString text;
    } cases[] = {
        {ItemState::Waiting, 0, {}, 0, "waiting"},
        {ItemState::Downloading, 42, {}, 0, "downloading 42 %"},
        {ItemState::Converting, 7, {}, 0, "converting 7 %"},
        {ItemState::Failed, 0, "HTTP 404", 0, "failed: HTTP 404"},
        {ItemState::Done, 100, {}, 0, "done"},
        {ItemState::Paused, 30, {}, 1234, "paused, 1234 bytes kept"},
    };
    for (const auto &c : cases) {
        item.state = c.state;
        item.percent = c.percent;
        item.cause = c.cause;
        item.keptBytes = c.kept;
        EXPECT_EQ(ItemStateText(item), c.text);
    }
}

// The saved queue keeps an address's credentials for the items that may run
// again, in a file only its owner reads; a finished item's, and those in
// texts, are dropped.
TEST_F(QueueStoreTest, CredentialsAreKeptOnlyForItemsThatMayRunAgain) {
    QList<QueueItem> items;
    for (const ItemState state : {ItemState::Paused, ItemState::Failed, ItemState::Done}) {
        QueueItem item;
        item.id = 10 + items.size();
        item.pageUrl = "http://tavrix:Pa55w0rd@127.0.0.1/page";
        item.cause = "ERROR: Unsupported URL: " + item.pageUrl;
        item.state = state;
        items << item;
    }
    QString error;
    ASSERT_TRUE(SaveQueue(file(), items, &error)) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
    const QueueLoad load = LoadQueue(file());
    ASSERT_EQ(load.items.size(), 3);
    EXPECT_EQ(load.items.at(0).pageUrl, items.at(0).pageUrl);
    EXPECT_EQ(load.items.at(1).pageUrl, items.at(1).pageUrl);
    EXPECT_EQ(load.items.at(2).pageUrl, "http://127.0.0.1/page");
    for (const QueueItem &item : load.items)
        EXPECT_EQ(item.cause, "ERROR: Unsupported URL: http://127.0.0.1/page");
}
