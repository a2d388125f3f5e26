/*
 * Exercises the life of a downloaded file on a real file system: its private temporary folder, its
 * temporary name, the cleaned-up target name and the final move. Many cases plant something in the
 * way first, such as a link, a folder or an older file, and then check that nothing outside was
 * touched. NewTemp and NewTempIn reserve a name within the process until its file is gone or
 * ReleaseTemp is called, so the order of these calls matters in the tests. Environment variables
 * and the umask belong to the whole process and are changed for one test at a time.
 */
#include "core/fileutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Replaces the content of an existing file, and follows a link to its target. ASSERT leaves only
// this helper, so the calling test goes on but is marked as failed.
void touch(const QString &path, const QByteArray &content = "x") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A file that cannot be opened reads as empty, so a check for empty content does not prove that
// the file exists.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(NewTemp, MakesAFreshFileOfOursWhateverStoodThere) {
    QTemporaryDir dir, elsewhere;
    const QString d = dir.path() + "/";
    const QString victim = elsewhere.path() + "/victim";
    // Its content shows whether a planted link was followed: opening the link for writing would
    // empty this file.
    touch(victim, "keep");
    struct Case {
        const char *name;
        std::function<void(const QString &)> plant;
    } cases[] = {
        {"nothing", [](const QString &) {}},
        {"an old file", [](const QString &p) { touch(p, "old"); }},
        {"a link to a file elsewhere", [&](const QString &p) { QFile::link(victim, p); }},
        {"a dangling link", [&](const QString &p) { QFile::link(elsewhere.path() + "/none", p); }},
        {"an empty folder", [](const QString &p) { QDir().mkdir(p); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.plant(d + "tin.MP4");
        // The first argument is the wanted path; whatever was planted there is replaced, so the
        // same name comes back.
        EXPECT_EQ(NewTemp(d + "tin.MP4", d, "tin", ".MP4"), d + "tin.MP4");
        const QFileInfo made(d + "tin.MP4");
        // isFile follows links, so the second check is needed to tell a new file from the planted
        // link.
        EXPECT_TRUE(made.isFile() && !made.isSymLink());
        EXPECT_EQ(made.size(), 0);
        EXPECT_EQ(readAll(victim), "keep");
        // Without this the name would stay reserved and the next case would be given another one.
        ReleaseTemp(d + "tin.MP4"); // as the job's end does
    }
}

TEST(NewTemp, ANameAnotherJobStillUsesIsNeverTaken) {
    // Two jobs of one process (the queue's) ask for the same stem.
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    const QString first = NewTempIn(d, "tin", ".MP4");
    touch(first, "being written");
    const QString second = NewTempIn(d, "tin", ".MP4");
    EXPECT_NE(second, first);
    EXPECT_EQ(readAll(first), "being written");
    // Once the first job's file is gone, or the job has ended, its name is free again.
    QFile::remove(first);
    // The removed file frees the name by itself; no ReleaseTemp was called for it.
    EXPECT_EQ(NewTempIn(d, "tin", ".MP4"), first);
    touch(second, "left over");
    ReleaseTemp(second);
    // The opposite case: the file is still there, but its name was released, so it is replaced by
    // an empty one.
    EXPECT_EQ(NewTemp(second, d, "tin", ".MP4"), second);
    EXPECT_EQ(readAll(second), "");
}

TEST(NewTemp, WhatCannotBeRemovedMovesTheNameOn) {
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    // A folder that is not empty resists removal, for root too.
    QDir().mkpath(d + "tin.MP4/x");
    QDir().mkpath(d + "tin1.MP4/x");
    // Neither tin.MP4 nor tin1.MP4 can be cleared, so the count goes on to the next number.
    EXPECT_EQ(NewTempIn(d, "tin", ".MP4"), d + "tin2.MP4");
    EXPECT_TRUE(QFileInfo(d + "tin2.MP4").isFile());
    // A stem or extension that would lead out of the folder is refused with an exception.
    EXPECT_ANY_THROW(NewTempIn(d, "..", ""));
    EXPECT_ANY_THROW(NewTempIn(d, "tin", "/../x"));
    // No folder to make it in: an error that names the cause.
    try {
        NewTempIn(d + "missing/", "tin", ".MP4");
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString(e.what()).endsWith("No such file or directory")) << e.what();
    }
}

namespace {

// TMPDIR set for one test; the private folder's expected place.
class TempRoot {
public:
    // TMPDIR is set before the test asks for its folder, and the destructor unsets it. The
    // expected name ends in the user's id.
    TempRoot() { qputenv("TMPDIR", root.path().toUtf8()); }
    ~TempRoot() { qunsetenv("TMPDIR"); }
    QString expected() const { return root.path() + "/tavrix-" + QString::number(::getuid()); }
    QTemporaryDir root;
};

// lstat looks at the entry itself, so a link reports its own mode and not that of its target. A
// missing entry gives 0.
mode_t modeOf(const QString &path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

TEST(TempDirectory, IsPrivateAndEndsWithSeparator) {
    TempRoot tmp;
    EXPECT_EQ(PrivateTempFolder(), tmp.expected() + "/");
    EXPECT_EQ(modeOf(tmp.expected()), 0700u);
}

TEST(TempDirectory, ALooseFolderIsEmptiedOfAllButOurOwnFiles) {
    TempRoot tmp;
    QTemporaryDir elsewhere;
    const QString d = tmp.expected();
    // Makes the expected folder beforehand, then opens it to all accounts, so what it holds may
    // have come from someone else.
    ASSERT_TRUE(QDir().mkdir(d));
    ::chmod(QFile::encodeName(d).constData(), 0777);
    touch(elsewhere.path() + "/victim", "keep");
    ASSERT_TRUE(QFile::link(elsewhere.path() + "/victim", d + "/tin.MP4.part"));
    ASSERT_TRUE(QDir().mkpath(d + "/planted/deeper"));
    touch(d + "/planted/deeper/file");
    // A pipe, in case the cleaning handles only files, folders and links. Opening one for reading
    // would also block until a writer appears.
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + "/fifo").constData(), 0666), 0);
    touch(d + "/ours");
    // Even a link to our own file has to go; of all entries only the regular file stays.
    ASSERT_TRUE(QFile::link(d + "/ours", d + "/ours-link"));

    // The folder belongs to us, so it is emptied, its mode tightened and its name kept, unlike the
    // folders in the next test.
    EXPECT_EQ(PrivateTempFolder(), d + "/");
    EXPECT_EQ(modeOf(d), 0700u);
    EXPECT_EQ(
        QDir(d).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{"ours"});
    EXPECT_EQ(readAll(elsewhere.path() + "/victim"), "keep");
}

TEST(TempDirectory, ALinkOrAnotherUsersFolderGivesWayToAFreshOne) {
    TempRoot tmp;
    QTemporaryDir elsewhere;
    // The expected place is a link to another folder. Using it would put the temporary files
    // wherever the link points.
    ASSERT_TRUE(QFile::link(elsewhere.path(), tmp.expected()));
    const QString fresh = PrivateTempFolder();
    EXPECT_TRUE(fresh.startsWith(tmp.expected() + "-")) << fresh.toStdString();
    EXPECT_EQ(modeOf(fresh), 0700u);
    // A second call must return the remembered folder and not make one more.
    EXPECT_EQ(PrivateTempFolder(), fresh); // the same one for the rest of the process
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());

    if (::geteuid() != 0)
        return; // only root can give a folder away
    // Points TMPDIR to a new place, so the folder remembered above no longer applies and the check
    // is made again.
    TempRoot other;
    ASSERT_TRUE(QDir().mkdir(other.expected()));
    ASSERT_EQ(::chown(QFile::encodeName(other.expected()).constData(), 65534, 65534), 0);
    EXPECT_TRUE(PrivateTempFolder().startsWith(other.expected() + "-"));
}

TEST(TempDirectory, LeftoversOfAKilledJobAreRemoved) {
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    // Names of a known stem with an optional number and a media extension, and anything that ends
    // in .part.
    const QStringList leftovers = {"tin.MP4",  "tin3.webm", "vou.avi",      "aou.mp3",
                                   "aoun.wav", "aoun1.mp3", "tin.MP4.part", "x.part"};
    // Close to the patterns without matching them: tinny only starts like a stem, and partial has
    // no dot before part.
    const QStringList kept = {"job.lock", "tinny.txt", "notes", "partial"};
    for (const QString &name : leftovers + kept)
        touch(d + name);
    // The link points nowhere, so a check that follows links would miss it. It accounts for the
    // one extra file in the count below.
    ASSERT_TRUE(QFile::link("/nonexistent", d + "vou.mp4"));
    EXPECT_EQ(RemoveLeftovers(d), leftovers.size() + 1);
    // QDir::System is needed for the listing to include links without a target.
    QStringList left = QDir(d).entryList(QDir::Files | QDir::System | QDir::Hidden);
    left.sort();
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST(FreeTargetName, CountsPastExistingFilesGapsIncluded) {
    QTemporaryDir dir;
    const QString d = dir.path();
    EXPECT_EQ(FreeTargetName(d, "Clip", "MP4"), d + "/Clip.MP4");
    touch(d + "/Clip.MP4");
    EXPECT_EQ(FreeTargetName(d, "Clip", "MP4"), d + "/Clip(1).MP4");
    touch(d + "/Clip(2).MP4");
    // The first free number is taken: 2 exists but 1 does not. Once 1 exists as well, the next is
    // 3.
    EXPECT_EQ(FreeTargetName(d, "Clip", "MP4"), d + "/Clip(1).MP4");
    touch(d + "/Clip(1).MP4");
    EXPECT_EQ(FreeTargetName(d, "Clip", "MP4"), d + "/Clip(3).MP4");
}

TEST(FreeTargetName, TitlesMakeNoHiddenFileAndNoControlCharacter) {
    // Control characters and slashes are dropped, characters such as the colon and question mark
    // become underscores, and dots and blanks are trimmed at both ends. "Why?..." loses its dots
    // and ends as "Why_". A title made of dots leaves nothing.
    const struct {
        QString title, name;
    } cases[] = {
        {QString("A") + QChar(0) + "B", "AB"},
        {"tab\tesc\x1b"
         "bel\a del\x7f",
         "tabescbel del"},
        {".bashrc", "bashrc"},
        {" .. . x.y", "x.y"},
        {"a/b", "ab"},
        {"..", ""},
        {".", ""},
        // Names a FAT or exFAT stick and a Windows share take as they are.
        {"Live: \"Q&A\" <2024> | a*b? c\\d", "Live_ _Q&A_ _2024_ _ a_b_ c_d"},
        {"Ends with blanks and dots . . ", "Ends with blanks and dots"},
        {"Why?...", "Why_"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileNameTitle(c.title), c.name) << c.title.toStdString();
    QTemporaryDir dir;
    // FreeTargetName cleans the title itself, so callers can pass it as it came.
    EXPECT_EQ(FreeTargetName(dir.path(), ".hidden\n", "mp3"), dir.path() + "/hidden.mp3");
}

// A name shows what the file is: a right-to-left override makes
// "photo\u202Egpj.exe" look like "photoexe.jpg"; invisible characters make two
// names look alike. What is text in a script or an emoji stays.
TEST(FreeTargetName, NamesShowWhatTheyAre) {
    // The joiners U+200C and U+200D appear in both groups: they are dropped at the ends or beside
    // a blank, but kept between letters or emoji, where they change how the text is written. Tag
    // characters likewise stay only in the flag emoji.
    const struct {
        const char *name;
        QString title, fileName;
    } cases[] = {
        {"right-to-left override", u"photo\u202Egpj.exe"_qs, "photogpj.exe"},
        {"embeddings, isolates and marks",
         u"\u202Aa\u202Bb\u202Cc\u202Dd\u2066e\u2067f\u2068g\u2069h\u200Ei\u200Fj\u061Ck"_qs,
         "abcdefghijk"},
        {"zero-width, joiners, soft hyphen, BOM",
         u"\uFEFFzero\u200Bwidth\u2060join\u00ADed\u180E"_qs, "zerowidthjoined"},
        {"C1 controls and separators", u"a\u0085b\u009Bc\u2028d\u2029e"_qs, "abcde"},
        {"an override that hides a leading dot", u"\u202E.bashrc"_qs, "bashrc"},
        {"language tag", u"a\U000E0001\U000E0065b"_qs, "ab"},
        {"a joiner at the ends or by a blank", u"\u200Da \u200Cb\u200D"_qs, "a b"},
        // Text: Persian spelling, an emoji family, a flag, an Arabic number sign.
        {"Persian ZWNJ", u"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"_qs,
         u"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"_qs},
        {"emoji ZWJ sequence", u"\U0001F468\u200D\U0001F469\u200D\U0001F467 family"_qs,
         u"\U0001F468\u200D\U0001F469\u200D\U0001F467 family"_qs},
        {"emoji flag of tags",
         u"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F go"_qs,
         u"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F go"_qs},
        {"Arabic number sign", u"\u0600\u0661\u0662"_qs, u"\u0600\u0661\u0662"_qs},
        {"letters of every script", u"Caf\u00E9 \u65E5\u672C \u05E9\u05DC\u05D5\u05DD"_qs,
         u"Caf\u00E9 \u65E5\u672C \u05E9\u05DC\u05D5\u05DD"_qs},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileNameTitle(c.title), c.fileName) << c.name;
}

TEST(DownloadTarget, NamesTheTitleUnnumberedAndChecksTheFolderFirst) {
    Quality mp4;
    mp4.name = "720p";
    mp4.container = "mp4";
    QTemporaryDir dir;
    touch(dir.path() + "/Clip.MP4");
    // Numbering waits for the name the job finally writes.
    EXPECT_EQ(DownloadTarget(dir.path() + "/", "Clip", mp4), dir.path() + "/Clip.MP4");
    // Without a container there is no extension to give the file.
    EXPECT_ANY_THROW(DownloadTarget(dir.path(), "Clip", Quality{}));
    // The title is all dots, so cleaning leaves it empty and no name can be made.
    EXPECT_ANY_THROW(DownloadTarget(dir.path(), "...", mp4));
    // Both are found before a download starts, and the message must give the cause.
    const struct {
        QString folder;
        const char *cause;
    } refused[] = {
        {dir.path() + "/missing", "cannot be used: No such file or directory"},
        {dir.path() + "/Clip.MP4", "is not a folder"},
    };
    for (const auto &c : refused) {
        try {
            DownloadTarget(c.folder, "Clip", mp4);
            ADD_FAILURE() << "accepted " << c.folder.toStdString();
        } catch (const std::exception &e) {
            EXPECT_TRUE(QString(e.what()).contains(c.cause)) << e.what();
        }
    }
    // Root writes anywhere but on a read-only file system (see the command-line tests).
    if (::geteuid() != 0) {
        QDir().mkdir(dir.path() + "/ro");
        ::chmod(QFile::encodeName(dir.path() + "/ro").constData(), 0555);
        EXPECT_ANY_THROW(DownloadTarget(dir.path() + "/ro", "Clip", mp4));
        ::chmod(QFile::encodeName(dir.path() + "/ro").constData(), 0700);
    }
}

TEST(FreeTargetName, LongTitleIsShortenedAtACharacterBoundary) {
    QTemporaryDir dir;
    // In UTF-8 this is 100 * 2 + 4 + 100 = 304 bytes, more than the 255 a file name may have on
    // common file systems.
    const QString title = QString(100, QChar(0x0436)) + QString::fromUtf8("😀") + QString(100, 'a');
    const QString name = QFileInfo(FreeTargetName(dir.path(), title, "WebM")).fileName();
    // Limited to 247 bytes, which leaves 8 for a number such as "(1)" to be added later.
    EXPECT_LE(name.toUtf8().size(), 255 - 8);
    EXPECT_TRUE(name.endsWith(".WebM"));
    // A character cut in the middle would decode to U+FFFD.
    EXPECT_FALSE(name.contains(QChar(0xFFFD)));
    touch(dir.path() + "/" + name);
    const QString second = QFileInfo(FreeTargetName(dir.path(), title, "WebM")).fileName();
    EXPECT_TRUE(second.endsWith("(1).WebM"));
    // The number goes before the extension and must still fit after the shortening.
    EXPECT_LE(second.toUtf8().size(), 255);
}

TEST(MoveToFreeName, NeverReplacesAUsersFile) {
    QTemporaryDir src, dst;
    touch(src.path() + "/vou.avi", "new");
    touch(dst.path() + "/Clip.avi", "old");
    QString error;
    const QString result =
        MoveToFreeName(src.path() + "/vou.avi", dst.path() + "/Clip.avi", &error);
    // The returned path is the one really used, which can differ from the one asked for.
    EXPECT_EQ(result, dst.path() + "/Clip(1).avi") << error.toStdString();
    EXPECT_EQ(readAll(dst.path() + "/Clip.avi"), "old");
    EXPECT_EQ(readAll(result), "new");
    EXPECT_FALSE(QFile::exists(src.path() + "/vou.avi"));
}

TEST(MoveToFreeName, AcrossFileSystemsLeavesNoStagingFile) {
    // /dev/shm is a tmpfs; the test's own folder is usually not.
    if (!QDir("/dev/shm").exists())
        GTEST_SKIP() << "no tmpfs";
    // A rename cannot cross file systems, so this move has to copy the content and then remove the
    // source.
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
    // Hidden files are listed too, so a helper file left beside the result would make the count 2.
    EXPECT_EQ(QDir(dst.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(MoveToFreeName, AMissingSourceIsAnError) {
    QTemporaryDir dir;
    QString error;
    // An empty path is the sign of failure, and the reason is in error.
    EXPECT_TRUE(MoveToFreeName(dir.path() + "/none", dir.path() + "/x.mp4", &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// The result is for other programs and accounts too: the mode any new file
// gets, not the private mode of our temporaries.
TEST(MoveToFreeName, TheResultHasTheUsualModeOfANewFile) {
    QTemporaryDir src, dst;
    touch(src.path() + "/tin.mp4");
    ::chmod(QFile::encodeName(src.path() + "/tin.mp4").constData(), 0600);
    for (mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        // The old mask is put back right after the move, before the ASSERT that could leave the
        // test.
        const mode_t was = ::umask(mask);
        // Made anew in each pass, since the previous move took the source away.
        touch(src.path() + "/tin.mp4");
        ::chmod(QFile::encodeName(src.path() + "/tin.mp4").constData(), 0600);
        QString error;
        // The earlier results stay in the folder, so later passes get numbered names; the mode is
        // therefore read from the returned path.
        const QString result =
            MoveToFreeName(src.path() + "/tin.mp4", dst.path() + "/Clip.mp4", &error);
        ::umask(was);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(result).constData(), &st), 0) << error.toStdString();
        // Mask 022 gives 0644, 077 gives 0600 and 002 gives 0664, whatever the private 0600 of the
        // source.
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
    }
}

// A finished file is never lost because its folder went away or refuses it:
// it is kept in the default download folder, else at home, and the note says
// why and where.
TEST(MoveToFreeName, AFolderThatCannotTakeTheFileSendsItToTheDefaultFolder) {
    QTemporaryDir home, src;
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Both variables point into the temporary home, so DefaultDownloadFolder answers inside it and
    // the real home stays untouched.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    touch(src.path() + "/vou.mp4", "complete");
    QString error;
    const QString kept =
        MoveToFreeName(src.path() + "/vou.mp4", src.path() + "/gone/Clip.mp4", &error);
    // The folder asked for does not exist and is not created; the file goes to the default one
    // under the same name.
    EXPECT_EQ(kept, DefaultDownloadFolder() + "/Clip.mp4");
    EXPECT_TRUE(kept.startsWith(home.path()));
    EXPECT_EQ(readAll(kept), "complete");
    // Here error is filled although the move returned a path: a caller has to look at both to
    // learn that the file went elsewhere.
    EXPECT_TRUE(error.contains("No such file or directory")) << error.toStdString();
    EXPECT_TRUE(error.endsWith("kept as " + kept)) << error.toStdString();

    // With the default folder blocked by a file of that name, home takes it.
    QDir(DefaultDownloadFolder()).removeRecursively();
    // With the folder removed, a plain file takes its name, so the folder can be neither used nor
    // made again.
    touch(DefaultDownloadFolder());
    touch(src.path() + "/vou.mp4", "second");
    const QString atHome =
        MoveToFreeName(src.path() + "/vou.mp4", src.path() + "/gone/Clip.mp4", &error);
    // Last resort: the name stays Clip.mp4, as the home folder has no such file yet.
    EXPECT_EQ(atHome, home.path() + "/Clip.mp4") << error.toStdString();
    EXPECT_EQ(readAll(atHome), "second");
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
}
