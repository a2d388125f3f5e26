// Chapters written as tags into sound files, read back by ffprobe.
#include "media/chaptertags.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// True only when the program ended by itself within 60 s with exit code 0. A program that isn't
// found gives an empty path, which can't start, so that is false too. out receives standard output
// alone, which keeps messages on standard error out of the JSON.
bool RunTool(const QString &program, const QStringList &args, QByteArray *out = nullptr) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(program), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

ChapterList ReadBack(const QString &path) {
    QByteArray out;
    if (!RunTool("ffprobe", {"-v", "error", "-show_chapters", "-of", "json", path}, &out))
        return {};
    ChapterList chapters;
    for (const QJsonValue &v : QJsonDocument::fromJson(out).object().value("chapters").toArray()) {
        const QJsonObject c = v.toObject();
        chapters.append({c.value("start_time").toString().toDouble(),
                         c.value("end_time").toString().toDouble(),
                         c.value("tags").toObject().value("title").toString()});
    }
    return chapters;
}

} // namespace

// Each kind holds the chapters, titles in any script, over chapters it had.
TEST(ChapterTags, WrittenAndReadBack) {
    QTemporaryDir dir;
    // The "=" also separates name and value in a Vorbis comment, so the first title shows that it
    // survives inside a value.
    const ChapterList chapters = {{0, 1.5, "Intro = Anfang"}, {1.5, 3, "Zweiter Teil; 日本語"}};
    const struct {
        const char *name;
        QStringList codec;
    } cases[] = {
        {"a.mp3", {"-c:a", "libmp3lame"}},
        {"a.flac", {"-c:a", "flac"}},
        {"a.opus", {"-c:a", "libopus"}},
        {"a.ogg", {"-c:a", "libvorbis"}},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(RunTool("ffmpeg", QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                                                  "sine=frequency=440:duration=3"} +
                                          c.codec + QStringList{path}))
            << c.name;
        // A first set, then the one that stays.
        EXPECT_EQ(WriteChapterTags(path, QString(".") + path.section('.', -1),
                                   {{0, 1, "Old"}, {1, 2, "Old 2"}, {2, 3, "Old 3"}}),
                  "");
        // Two chapters replace three: a leftover of the old set would show as a wrong count or
        // title. The extension is passed with its dot, so "a.mp3" gives ".mp3".
        EXPECT_EQ(WriteChapterTags(path, QString(".") + path.section('.', -1), chapters), "")
            << c.name;
        const ChapterList back = ReadBack(path);
        // Must stop the test on a mismatch, as the loop indexes both lists by the size of back.
        ASSERT_EQ(back.size(), chapters.size()) << c.name;
        for (qsizetype i = 0; i < back.size(); ++i) {
            EXPECT_NEAR(back[i].start, chapters[i].start, 0.001) << c.name;
            EXPECT_EQ(back[i].title, chapters[i].title) << c.name;
        }
        // The first chapter ends where the second starts; the end of the last one isn't compared.
        EXPECT_NEAR(back[0].end, 1.5, 0.001) << c.name;
    }
    EXPECT_FALSE(CarriesChapterTags(".m4a"));
    // The case of the extension doesn't matter.
    EXPECT_TRUE(CarriesChapterTags(".MP3"));
    // The file is still an MP3, but the extension passed in decides: ".wav" gives an error text,
    // where success is an empty string.
    EXPECT_NE(WriteChapterTags(dir.filePath("a.mp3"), ".wav", chapters), "");
}
