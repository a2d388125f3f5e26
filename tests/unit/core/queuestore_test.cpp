#include "canary.h"
#include "core/errors.h"
#include "core/fileutil.h"
#include "core/queuestore.h"
#include "fifoguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

    static bool isLink(const QString &path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    static bool isPrivateFolder(const QString &path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
               (st.st_mode & 07777) == 0700;
    }
    static void writeFile(const QString &path, const QByteArray &content) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QTemporaryDir root;
};

QueueItem Sample() {
    QueueItem a;
    a.id = 1765900000000123; // past 2^53 / 1000: must survive as text
    a.pageUrl = "https://example.org/watch?v=1&x=ü";
    a.entry = 3;
    a.videoKey = "youtube:dQw4w9WgXcQ";
    a.videoUrl = "https://example.org/watch?v=dQw4w9WgXcQ";
    a.listedTitle = "Teil 1";
    a.depth = 2;
    a.fromList = 1765900000000100;
    a.title = "Ein Lied: \"Teil 1\"";
    a.kind = DownloadKind::Audio;
    a.row = 2;
    a.folder = "/home/u/Music";
    a.quality.text = "720p60 - MP4 HDR"; // as typed on tavrix-cli's command line
    a.normalize = true;
    AudioOptions o;
    o.mode = AudioOptions::Mode::Loudness;
    o.targetLufs = -16;
    o.ceilingDbtp = -2;
    o.tags = false;
    a.audioOptions = o;
    a.state = ItemState::Paused;
    a.percent = 42;
    a.partialBytes = 5000000000;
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
    Quality chosen; // as the window's choice of a yt-dlp pair leaves it
    chosen.source = QualitySource::YtdlpPair;
    chosen.id = "399+251";
    chosen.container = "mkv";
    chosen.height = 1080;
    chosen.fps = 60;
    chosen.videoCodec = "av01.0.08m.08";
    chosen.audioCodec = "opus";
    chosen.hdr = true;
    chosen.codecNamed = true;
    chosen.url = "http://127.0.0.1/expiring?sig=1";
    chosen.headers = {{"Cookie", "session=secret"}};
    done.quality.quality = chosen;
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
    EXPECT_EQ(a.videoKey, s.videoKey);
    EXPECT_EQ(a.videoUrl, s.videoUrl);
    EXPECT_EQ(a.listedTitle, s.listedTitle);
    EXPECT_EQ(a.depth, s.depth);
    EXPECT_EQ(a.fromList, s.fromList);
    EXPECT_EQ(a.title, s.title);
    EXPECT_EQ(a.kind, s.kind);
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
    EXPECT_EQ(a.partialBytes, s.partialBytes);
    const QueueItem &b = load.items.at(1);
    EXPECT_FALSE(b.audioOptions.has_value());
    EXPECT_EQ(b.state, ItemState::Done);
    EXPECT_EQ(b.path, done.path);
    EXPECT_EQ(b.cause, done.cause);
    // The value comes back but for its address and headers, which expire
    // (and may hold cookies): they never reach the file.
    Quality kept = chosen;
    kept.url.clear();
    kept.headers.clear();
    EXPECT_EQ(b.quality.quality, kept);
    EXPECT_EQ(b.quality.quality->label(), "1080p60 AV1 HDR - MKV");
    EXPECT_FALSE(bytes(file()).contains("expiring"));
    EXPECT_FALSE(bytes(file()).contains("secret"));

    // No file: an empty queue and nothing to say.
    const QueueLoad none = LoadQueue(StateFolder() + "none.json");
    EXPECT_TRUE(none.items.isEmpty());
    EXPECT_TRUE(none.warning.isEmpty());
}

TEST_F(QueueStoreTest, AnOlderFileWithQualityLabelsLoads) {
    // Older versions wrote the chosen quality's label alone; a file that has
    // it now also keeps the label for them to read.
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"version": 1, "items": [
        {"id": "5", "pageUrl": "http://127.0.0.1/watch", "state": "waiting",
         "quality": "WebM 360p - WebM", "folder": "/home/u", "row": 0},
        {"id": "6", "pageUrl": "http://127.0.0.1/watch", "state": "paused", "quality": ""},
        {"id": "7", "pageUrl": "http://127.0.0.1/watch", "state": "waiting",
         "quality": "720p - MP4", "qualityValue": {"source": "teleport", "container": "mp4"}}
    ]})");
    f.close();
    const QueueLoad load = LoadQueue(file());
    EXPECT_TRUE(load.warning.isEmpty()) << load.warning.toStdString();
    ASSERT_EQ(load.items.size(), 3);
    EXPECT_EQ(load.items.at(0).quality, (QualityWish{std::nullopt, "WebM 360p - WebM"}));
    // Without a video's key an item is found by its place, as before.
    EXPECT_TRUE(load.items.at(0).videoKey.isEmpty());
    EXPECT_TRUE(load.items.at(0).videoUrl.isEmpty());
    EXPECT_TRUE(load.items.at(1).quality.isEmpty());
    // A value this version cannot read leaves the label to go by.
    EXPECT_EQ(load.items.at(2).quality, (QualityWish{std::nullopt, "720p - MP4"}));

    QString error;
    QueueItem chosen = load.items.at(0);
    Quality webm;
    webm.id = "43";
    webm.name = "WebM 360p";
    webm.container = "webm";
    webm.height = 360;
    chosen.quality = {webm, {}};
    ASSERT_TRUE(SaveQueue(file(), {chosen}, &error)) << error.toStdString();
    EXPECT_TRUE(bytes(file()).contains(R"("quality": "WebM 360p - WebM")"))
        << bytes(file()).constData();
    EXPECT_EQ(LoadQueue(file()).items.value(0).quality.quality, webm);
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
        item.partialBytes = c.kept;
        EXPECT_EQ(ItemStateText(item), c.text);
    }
}

// A link planted at the state folder, at partial or at partial/<id> is never
// followed, chmod'ed or emptied through: whatever reads, makes or removes a
// partial folder leaves the folder it points to as it was, and the link goes.
TEST_F(QueueStoreTest, LinksInTheStateFolderLeadNowhere) {
    const QString state = root.path() + "/state/Tavrix";
    const struct {
        const char *name;
        QString link;
    } plants[] = {
        {"partial", state + "/partial"},
        {"partial/<id>", state + "/partial/12345"},
    };
    const struct {
        const char *name;
        std::function<void()> run;
    } steps[] = {
        {"the orphans' removal", [] { RemoveOrphanPartials({}); }},
        {"the orphans' removal, the id owned", [] { RemoveOrphanPartials({"12345"}); }},
        {"making the folder",
         [&] {
             EXPECT_EQ(MakePartialFolder(12345), state + "/partial/12345/");
             EXPECT_TRUE(isPrivateFolder(state + "/partial"));
             EXPECT_TRUE(isPrivateFolder(state + "/partial/12345"));
         }},
        {"removing the folder", [] { RemovePartialFolder(12345); }},
    };
    for (const auto &plant : plants)
        for (const auto &step : steps) {
            SCOPED_TRACE(std::string(plant.name) + ", " + step.name);
            QDir(root.path() + "/state").removeRecursively();
            const Canary canary(root.path() + "/canary");
            ASSERT_TRUE(QDir().mkpath(QFileInfo(plant.link).path()));
            ASSERT_TRUE(QFile::link(canary.path(), plant.link));
            step.run();
            EXPECT_EQ(canary.changes(), "");
            EXPECT_FALSE(isLink(plant.link));
        }

    // The state folder itself: set aside, link and all, and made afresh.
    for (const QString &target : {root.path() + "/canary", root.path() + "/nowhere"}) {
        SCOPED_TRACE(target.toStdString());
        QDir(root.path() + "/state").removeRecursively();
        const Canary canary(root.path() + "/canary");
        ASSERT_TRUE(QDir().mkpath(root.path() + "/state"));
        ASSERT_TRUE(QFile::link(target, state));
        EXPECT_EQ(StateFolder(), state + "/");
        EXPECT_TRUE(isPrivateFolder(state));
        const QStringList aside =
            QDir(root.path() + "/state")
                .entryList({"Tavrix.aside-*"}, QDir::AllEntries | QDir::System);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(QFileInfo(root.path() + "/state/" + aside.first()).symLinkTarget(), target);
        MakePartialFolder(12345);
        EXPECT_EQ(canary.changes(), "");
        EXPECT_FALSE(QFileInfo::exists(root.path() + "/nowhere"));
    }
}

// A link at the state folder that cannot be set aside (its folder is
// immutable) is not used either: a private folder in the temporary folder
// stands in for it.
TEST_F(QueueStoreTest, AStateFolderThatCannotBeSetAsideIsStoodInFor) {
    const QString base = root.path() + "/state";
    const Canary canary(root.path() + "/canary");
    ASSERT_TRUE(QDir().mkpath(base));
    ASSERT_TRUE(QFile::link(canary.path(), base + "/Tavrix"));
    if (QProcess::execute("chattr", {"+i", base}) != 0)
        GTEST_SKIP() << "needs chattr +i (root, a file system that has it)";
    qputenv("TMPDIR", (root.path() + "/tmp").toUtf8());
    const auto undo = qScopeGuard([&] {
        QProcess::execute("chattr", {"-i", base});
        qunsetenv("TMPDIR");
    });
    QDir().mkpath(root.path() + "/tmp");
    const QString folder = StateFolder();
    EXPECT_EQ(folder.toStdString(), (PrivateTempFolder() + "state/").toStdString());
    MakePartialFolder(7);
    EXPECT_TRUE(isPrivateFolder(folder + "partial/7"));
    EXPECT_EQ(canary.changes(), "");
}

// What stands in a partial folder that Tavrix did not make stays: another
// user's folder is set aside, a file of another name is kept, and a name
// that is not an id is never taken for an orphan.
TEST_F(QueueStoreTest, OnlyWhatTavrixMadeInAPartialFolderIsRemoved) {
    const QString partial = StateFolder() + "partial/";
    ASSERT_TRUE(QDir().mkpath(partial + "7"));
    ASSERT_TRUE(QDir().mkpath(partial + "8"));
    ASSERT_TRUE(QDir().mkpath(partial + "keep-me"));
    for (const char *name : {"7/download.mp4", "7/download.mp4.record",
                             "7/.download.mp4.record.Ab12", "7/notes.txt", "8/download.m4a"})
        writeFile(partial + name, "x");
    RemoveOrphanPartials({});
    EXPECT_EQ(QDir(partial + "7").entryList(QDir::Files | QDir::Hidden), QStringList{"notes.txt"});
    EXPECT_FALSE(QFileInfo::exists(partial + "8"));
    EXPECT_TRUE(QFileInfo::exists(partial + "keep-me"));

    // Another user's folder under an id is never written into.
    ASSERT_TRUE(QDir().mkpath(partial + "9"));
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(partial + "9").constData(), 4242, 4242), 0);
        EXPECT_EQ(MakePartialFolder(9), partial + "9/");
        EXPECT_TRUE(isPrivateFolder(partial + "9"));
        const QStringList aside = QDir(partial).entryList({"9.aside-*"}, QDir::Dirs);
        ASSERT_EQ(aside.size(), 1);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(partial + aside.first()).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, 4242u);
    }
    // A planted link among an item's files goes before anything opens it by name.
    writeFile(root.path() + "/elsewhere", "theirs");
    ASSERT_TRUE(QFile::link(root.path() + "/elsewhere", partial + "9/download.mp4.part"));
    MakePartialFolder(9);
    EXPECT_FALSE(isLink(partial + "9/download.mp4.part"));
    EXPECT_EQ(bytes(root.path() + "/elsewhere"), "theirs");
}

// A saved queue is opened only when it is a regular file, never waited on
// and never read past its bound: anything else is set aside and reported
// like a damaged file.
TEST_F(QueueStoreTest, ASavedQueueIsReadOnlyAsARegularFileOfBoundedSize) {
    QueueItem item;
    item.id = 5;
    item.pageUrl = "http://127.0.0.1/watch";
    item.state = ItemState::Paused;
    QString error;
    const QString outside = root.path() + "/outside.json";
    ASSERT_TRUE(SaveQueue(outside, {item}, &error)) << error.toStdString();
    const QByteArray good = bytes(outside);
    const auto padded = [&](qint64 size) { return good + QByteArray(size - good.size(), ' '); };

    const struct {
        const char *name;
        std::function<void()> plant;
        QString cause; // empty: it loads
    } cases[] = {
        {"a link to a queue", [&] { QFile::link(outside, file()); }, "it is a symbolic link"},
        {"a folder", [&] { QDir().mkpath(file()); }, "it is a folder"},
        {"a queue of 8 MiB and a byte", [&] { writeFile(file(), padded((8 << 20) + 1)); },
         "it is larger than 8 MiB"},
        {"a queue of 8 MiB", [&] { writeFile(file(), padded(8 << 20)); }, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(StateFolder()).removeRecursively();
        StateFolder();
        c.plant();
        const QueueLoad load = LoadQueue(file());
        if (c.cause.isEmpty()) {
            EXPECT_EQ(load.items.size(), 1);
            EXPECT_EQ(load.warning, "");
            continue;
        }
        EXPECT_TRUE(load.items.isEmpty());
        const QStringList aside =
            QDir(StateFolder())
                .entryList({"queue.json.damaged-*"}, QDir::AllEntries | QDir::System);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(load.warning, "the saved queue was damaged (" + c.cause + "); it was kept as " +
                                    StateFolder() + aside.first());
    }
    EXPECT_EQ(bytes(outside), good);

    QDir(StateFolder()).removeRecursively();
    StateFolder();
    QueueLoad load;
    {
        const FifoGuard fifo(file(), 10000);
        ASSERT_TRUE(fifo.made());
        load = LoadQueue(file());
        EXPECT_FALSE(fifo.hung());
    }
    EXPECT_EQ(load.warning.left(load.warning.indexOf(" it was kept")),
              "the saved queue was damaged (it is a FIFO);");
    EXPECT_EQ(QDir(StateFolder()).entryList({"queue.json.damaged-*"}, QDir::System).size(), 1);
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
