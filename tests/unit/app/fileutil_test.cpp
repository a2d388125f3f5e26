/*
 * Checks the file helpers against real files in temporary folders: substring search, picking a
 * usable name, the per-user temporary folder and moving a result without overwriting. Each test
 * sets up the files that are in the way, calls one helper and then looks at both the returned path
 * and what is left on disk.
 */
#include "fileutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Creates the file or truncates an existing one. The assertion leaves only this function, so the
// calling test carries on after a failure here.
void touch(const QString &path, const QByteArray &content = "x") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A file that cannot be opened reads as empty, so comparing with non-empty content also proves
// that the file exists.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(StrContains, Table) {
    // The text to find comes first and the text searched second: "ab" is not in "a". An empty
    // needle is found everywhere, and case matters.
    struct Case {
        const char *s1, *s2;
        bool expected;
    } cases[] = {
        {"time=", "frame=10 time=00:00:01.00", true},
        {"", "anything", true},
        {"", "", true},
        {"ab", "a", false},
        {"Time=", "time=1", false},
        {"muxing overhead", "video:1kB muxing overhead: 0.5%", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Str_Contains(QString::fromUtf8(c.s1), QString::fromUtf8(c.s2)), c.expected)
            << c.s1 << " in " << c.s2;
}

TEST(NewTemp, FreeNameIsReturnedUnchanged) {
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    EXPECT_EQ(NewTemp(d + "tin.MP4", d, "tin", ".MP4"), d + "tin.MP4");
}

TEST(NewTemp, ExistingDeletableFileIsDeletedAndNameReused) {
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    touch(d + "tin.MP4");
    EXPECT_EQ(NewTemp(d + "tin.MP4", d, "tin", ".MP4"), d + "tin.MP4");
    // The old file must be gone after the call, not just its name handed back.
    EXPECT_FALSE(QFile::exists(d + "tin.MP4"));
}

TEST(NewTemp, UndeletableNameMovesToNumberedAlternative) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root can delete from a read-only folder";
    QTemporaryDir dir;
    const QString locked = dir.path() + "/locked/";
    QDir().mkpath(locked);
    touch(locked + "tin.MP4");
    // With tin.MP4 and tin1.MP4 both taken and a folder mode of 0500 that forbids deleting either,
    // the first usable name is tin2.MP4. The mode goes back to 0700 afterwards so that the
    // temporary folder can be removed.
    touch(locked + "tin1.MP4");
    ::chmod(QFile::encodeName(locked).constData(), 0500);
    EXPECT_EQ(NewTemp(locked + "tin.MP4", locked, "tin", ".MP4"), locked + "tin2.MP4");
    ::chmod(QFile::encodeName(locked).constData(), 0700);
}

TEST(TempDirectory, IsPrivateAndEndsWithSeparator) {
    QTemporaryDir root;
    qputenv("TMPDIR", root.path().toUtf8());
    const QString dir = GetTempDirectory();
    EXPECT_TRUE(dir.endsWith('/'));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir).constData(), &st), 0);
    // The mask drops the file-type bits and keeps the permissions, which must give access to the
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    qunsetenv("TMPDIR");
}

TEST(TempDirectory, RefusesALink) {
    QTemporaryDir root, elsewhere;
    qputenv("TMPDIR", root.path().toUtf8());
    const QString expected = root.path() + "/tavrix-" + QString::number(::getuid());
    // The link takes the per-user name before the call. It leads to a real folder, so a check that
    // followed links would accept it.
    ASSERT_TRUE(QFile::link(elsewhere.path(), expected));
    EXPECT_ANY_THROW(GetTempDirectory());
    qunsetenv("TMPDIR");
}

TEST(FreeTargetName, CountsPastExistingFilesGapsIncluded) {
    QTemporaryDir dir;
    const QString d = dir.path();
    EXPECT_EQ(FreeTargetName(d, "Clip", "MP4"), d + "/Clip.MP4");
    touch(d + "/Clip.MP4");
    EXPECT_EQ(FreeTargetName(d, "Clip", "MP4"), d + "/Clip(1).MP4");
    // Leaves a gap: (2) is taken while (1) is free, so the next answer is still (1). Once (1)
    // exists too, the count has to pass both and reach (3).
    touch(d + "/Clip(2).MP4");
    EXPECT_EQ(FreeTargetName(d, "Clip", "MP4"), d + "/Clip(1).MP4");
    touch(d + "/Clip(1).MP4");
    EXPECT_EQ(FreeTargetName(d, "Clip", "MP4"), d + "/Clip(3).MP4");
}

TEST(FreeTargetName, LongTitleIsShortenedAtACharacterBoundary) {
    QTemporaryDir dir;
    // The title is only 202 UTF-16 units long but takes 200 + 4 + 100 = 304 bytes in UTF-8, and
    // file name limits count bytes.
    const QString title = QString(100, QChar(0x0436)) + QString::fromUtf8("😀") + QString(100, 'a');
    const QString name = QFileInfo(FreeTargetName(dir.path(), title, "WebM")).fileName();
    // The 247-byte bound leaves space for a counter: adding the three bytes of "(1)" still stays
    // within 255.
    EXPECT_LE(name.toUtf8().size(), 255 - 8);
    EXPECT_TRUE(name.endsWith(".WebM"));
    // U+FFFD is what decoding puts in place of a broken UTF-8 sequence, so its presence would show
    // a character cut in half.
    EXPECT_FALSE(name.contains(QChar(0xFFFD)));
    touch(dir.path() + "/" + name);
    const QString second = QFileInfo(FreeTargetName(dir.path(), title, "WebM")).fileName();
    EXPECT_TRUE(second.endsWith("(1).WebM"));
    EXPECT_LE(second.toUtf8().size(), 255);
}

TEST(MoveToFreeName, NeverReplacesAUsersFile) {
    QTemporaryDir src, dst;
    touch(src.path() + "/vou.avi", "new");
    touch(dst.path() + "/Clip.avi", "old");
    QString error;
    const QString result =
        MoveToFreeName(src.path() + "/vou.avi", dst.path() + "/Clip.avi", &error);
    EXPECT_EQ(result, dst.path() + "/Clip(1).avi") << error.toStdString();
    EXPECT_EQ(readAll(dst.path() + "/Clip.avi"), "old");
    EXPECT_EQ(readAll(result), "new");
    EXPECT_FALSE(QFile::exists(src.path() + "/vou.avi"));
}

TEST(MoveToFreeName, AcrossFileSystemsLeavesNoStagingFile) {
    // /dev/shm is a tmpfs; the test's own folder is usually not.
    if (!QDir("/dev/shm").exists())
        GTEST_SKIP() << "no tmpfs";
    // Source and target are put on different file systems where possible, because a plain rename
    // cannot cross that border and the content has to be copied.
    QTemporaryDir src("/dev/shm/tavrix-test-XXXXXX");
    QTemporaryDir dst(QDir::currentPath() + "/move-XXXXXX");
    ASSERT_TRUE(src.isValid() && dst.isValid());
    touch(src.path() + "/aou.mp3", "audio");
    QString error;
    const QString result =
        MoveToFreeName(src.path() + "/aou.mp3", dst.path() + "/Song.mp3", &error);
    EXPECT_EQ(result, dst.path() + "/Song.mp3") << error.toStdString();
    EXPECT_EQ(readAll(result), "audio");
    EXPECT_FALSE(QFile::exists(src.path() + "/aou.mp3"));
    // Hidden entries are included so that a leftover with a leading dot would be counted as well.
    EXPECT_EQ(QDir(dst.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(MoveToFreeName, MissingSourceOrFolderIsAnError) {
    QTemporaryDir dir;
    QString error;
    EXPECT_TRUE(MoveToFreeName(dir.path() + "/none", dir.path() + "/x.mp4", &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    touch(dir.path() + "/a");
    // Cleared so that the message from the first failure cannot satisfy the second check.
    error.clear();
    EXPECT_TRUE(MoveToFreeName(dir.path() + "/a", dir.path() + "/no/such/x.mp4", &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // A failed move must leave the source where it was.
    EXPECT_TRUE(QFile::exists(dir.path() + "/a"));
}
