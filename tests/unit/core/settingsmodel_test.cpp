#include "core/settingsfile.h"
#include "core/settingsmodel.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

QByteArray Read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void Write(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

AudioOptions Loudness16Untagged() {
    AudioOptions options;
    options.mode = AudioOptions::Mode::Loudness;
    options.targetLufs = -16;
    options.ceilingDbtp = -2;
    options.tags = false;
    return options;
}

QByteArrayList Entries(const char *prefix, int count) {
    QByteArrayList list;
    for (int i = 0; i < count; ++i)
        list << prefix + QByteArray::number(i) + "=";
    return list;
}

QByteArray Lines(const QByteArrayList &entries, const QByteArray &end) {
    QByteArray text;
    for (const QByteArray &entry : entries)
        text += entry + end;
    return text;
}

} // namespace

// Each file's writer sets its own lines and keeps every other one byte for
// byte, and its reader gives back what was written.
TEST(SettingsModel, WritersKeepWhatTheyDoNotKnowAndReadersReadWhatWasWritten) {
    QTemporaryDir dir;
    const struct Case {
        const char *name;
        const char *file;
        QByteArray before; // empty: no file
        std::function<bool(const QString &)> write;
        QByteArray after;
        std::function<void(const QString &)> readBack;
    } cases[] = {
        {"cfg.txt with lines of a later version", "cfg.txt",
         "/old\r\n0\r\n0\r\n0\r\n0\r\nlater line\r\n\xff raw\n",
         [](const QString &p) {
             return WriteWindowSettings(p, {"/srv/v", 1, 3, 9, true});
         },
         "/srv/v\r\n1\r\n3\r\n9\r\n1\r\nlater line\r\n\xff raw\n",
         [](const QString &p) {
             QString warning;
             const WindowSettings w = ReadWindowSettings(p, &warning);
             EXPECT_EQ(w.folder, "/srv/v");
             EXPECT_EQ(w.kindIndex, 1);
             EXPECT_EQ(w.videoIndex, 3);
             EXPECT_EQ(w.audioIndex, 9);
             EXPECT_EQ(w.normalize, true);
             EXPECT_TRUE(warning.isEmpty());
         }},
        {"cfg.txt short, LF only", "cfg.txt", "/a\n1\n",
         [](const QString &p) {
             return WriteWindowSettings(p, {"/a", -1, 0, 0, std::nullopt});
         },
         "/a\r\n-1\r\n0\r\n0\r\n\r\n",
         [](const QString &p) {
             const WindowSettings w = ReadWindowSettings(p);
             EXPECT_EQ(w.kindIndex, -1);
             EXPECT_FALSE(w.normalize.has_value());
         }},
        {"cfg.txt new",
         "cfg.txt",
         {},
         [](const QString &p) { return WriteWindowSettings(p, DefaultWindowSettings("/h/D")); },
         "/h/D\r\n0\r\n0\r\n0\r\n1\r\n",
         [](const QString &p) { EXPECT_EQ(ReadWindowSettings(p).folder, "/h/D"); }},
        {"transfer.cfg, CR LF, a comment and an unknown name", "transfer.cfg",
         "# for a throttling site\r\n connections = 2 \r\nspeed=fast\r\n",
         [](const QString &p) { return WriteTransferSettings(p, {8}); },
         "# for a throttling site\r\nconnections=8\r\nspeed=fast\r\n",
         [](const QString &p) {
             QString warning;
             EXPECT_EQ(ReadTransferSettings(p, &warning).connections, 8);
             EXPECT_TRUE(warning.contains("speed=fast")); // as before the write
         }},
        {"transfer.cfg new",
         "transfer.cfg",
         {},
         [](const QString &p) { return WriteTransferSettings(p, {16}); },
         "connections=16\n",
         [](const QString &p) {
             QString warning;
             EXPECT_EQ(ReadTransferSettings(p, &warning).connections, 16);
         }},
        {"transfer.cfg: a speed limit added, then taken out again", "transfer.cfg",
         "# mine\nconnections=2\nlimit-rate=1M\n",
         [](const QString &p) {
             return WriteTransferSettings(p, {2, 1536 * 1024}) &&
                    ReadTransferSettings(p, nullptr).limitRate == 1536 * 1024 &&
                    WriteTransferSettings(p, {3, 0});
         },
         "# mine\nconnections=3\n",
         [](const QString &p) {
             QString warning;
             EXPECT_EQ(ReadTransferSettings(p, &warning).limitRate, 0);
             EXPECT_TRUE(warning.isEmpty());
         }},
        {"queue.cfg: a name twice is written once", "queue.cfg", "parallel=1\n# two\nparallel=3\n",
         [](const QString &p) { return WriteQueueSettings(p, {4}); }, "parallel=4\n# two\n",
         [](const QString &p) {
             QString warning;
             EXPECT_EQ(ReadQueueSettings(p, &warning).parallel, 4);
         }},
        {"audio.cfg: a bad value replaced, missing names added", "audio.cfg",
         "# mine\nvolume=11\ntags=yes",
         [](const QString &p) { return WriteAudioSettings(p, Loudness16Untagged()); },
         "# mine\nvolume=11\ntags=0\nnormalize=loudness:-16\nceiling=-2\n",
         [](const QString &p) {
             QString warning;
             const AudioOptions a = ReadAudioSettings(p, &warning);
             EXPECT_EQ(a.mode, AudioOptions::Mode::Loudness);
             EXPECT_EQ(a.targetLufs, -16);
             EXPECT_EQ(a.ceilingDbtp, -2);
             EXPECT_FALSE(a.tags);
         }},
        {"ytdlp.cfg: an option unset goes, refused lines stay", "ytdlp.cfg",
         "# for yt-dlp\n--cookies-from-browser chrome\n--exec x\n--cookies=old.txt\n",
         [](const QString &p) {
             return WriteYtdlpConfig(p, {"/c/cookies.txt", {}});
         },
         "# for yt-dlp\n--exec x\n--cookies /c/cookies.txt\n",
         [](const QString &p) {
             QStringList warnings;
             const YtdlpUserOptions y = ReadYtdlpConfig(p, &warnings);
             EXPECT_EQ(y.cookiesFile, "/c/cookies.txt");
             EXPECT_TRUE(y.browser.isEmpty());
             EXPECT_EQ(warnings.size(), 1);
         }},
        {"remove.cfg, CR LF", "remove.cfg", "x=\r\n",
         [](const QString &p) {
             return WriteRemovalList(p, {"a=", "", "b="});
         },
         "a=\r\n\r\nb=\r\n",
         [](const QString &p) {
             EXPECT_EQ(ReadRemovalList({QFileInfo(p).path()}), QByteArrayList({"a=", "", "b="}));
         }},
        {"remove.cfg: lines past the list kept", "remove.cfg",
         Lines(Entries("k", 21), "\n") + "past=\n",
         [](const QString &p) { return WriteRemovalList(p, Entries("n", 21)); },
         Lines(Entries("n", 21), "\n") + "past=\n",
         [](const QString &p) {
             EXPECT_EQ(ReadRemovalList({QFileInfo(p).path()}).first(), "n0=");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.file);
        QFile::remove(path);
        if (!c.before.isEmpty())
            Write(path, c.before);
        ASSERT_TRUE(c.write(path));
        EXPECT_EQ(Read(path), c.after);
        c.readBack(path);
    }
}

// A write never loses what it could not read: a FIFO, a file too long for a
// settings file, and a removal list whose ignored lines would become entries
// are left as they are.
TEST(SettingsModel, WritersLeaveAloneWhatTheyCannotKeep) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("queue.cfg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(WriteQueueSettings(fifo, {3})); // returns at once, nobody writes to it

    const QString big = dir.filePath("audio.cfg");
    const QByteArray text = "tags=1\n# " + QByteArray(kSettingsFileLimit, 'x') + "\nlast=1\n";
    Write(big, text);
    EXPECT_FALSE(WriteAudioSettings(big, Loudness16Untagged()));
    EXPECT_EQ(Read(big), text);

    const QString list = dir.filePath("remove.cfg");
    const QByteArray full = Lines(Entries("k", 21), "\n") + "past=\n";
    Write(list, full);
    EXPECT_FALSE(WriteRemovalList(list, {"a="}));
    EXPECT_EQ(Read(list), full);
}
