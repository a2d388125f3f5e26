/*
 * Checks that MakeDefaultDownloadFolder creates a folder only if it is the default one, and that a
 * failure names the folder and the cause. Each case works in a temporary folder, with the umask
 * fixed so that the resulting mode is known.
 */
#include "core/downloadfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// The mode bits of a folder as made under the usual umask 022.
mode_t folderMode(const QString &path) {
    // A failed stat gives 0, which no expected mode equals, so a missing folder fails the
    // comparison.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The umask belongs to the whole process, so the destructor puts the old one back even when an
// assertion leaves the test early.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskScope() { ::umask(old_); }

private:
    mode_t old_;
};

} // namespace

TEST(MakeDefaultDownloadFolder, MakesOnlyTheDefaultFolder) {
    const UmaskScope umask(022);
    struct Case {
        const char *name;
        QString folder;   // the folder field, relative to the temporary folder
        QString fallback; // the default download folder, likewise
        bool made;        // the field's folder exists afterwards
    } cases[] = {
        {"default, with parents", "a/b/Downloads", "a/b/Downloads", true},
        {"default with a trailing slash", "Downloads/", "Downloads", true},
        {"default with a doubled slash", "x//Downloads", "x/Downloads", true},
        {"another folder", "typed/by/hand", "Downloads", false},
        {"the default's parent", "p", "p/Downloads", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.path() + "/" + c.folder;
        QString error;
        // Leaving a folder alone is no error: the call succeeds without a message in all cases,
        // and only the file system shows whether it made anything.
        EXPECT_TRUE(MakeDefaultDownloadFolder(folder, dir.path() + "/" + c.fallback, &error));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(QFileInfo(folder).isDir(), c.made);
        if (c.made)
            EXPECT_EQ(folderMode(folder), 0755u);
        else
            EXPECT_FALSE(QFileInfo::exists(dir.path() + "/" + c.fallback));
    }
}

TEST(MakeDefaultDownloadFolder, AFolderThatCannotBeMadeSaysWhy) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/file";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A link whose target does not exist: the name is taken although a plain existence check would
    // call it free.
    ASSERT_TRUE(QFile::link(dir.path() + "/nowhere", dir.path() + "/dangling"));
    const struct {
        QString folder;
        QString why;
    } cases[] = {
        {file + "/Downloads", QString::fromLocal8Bit(std::strerror(ENOTDIR))},
        {file, "in the way"},
        {dir.path() + "/dangling", "in the way"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        QString error;
        // Folder and default are the same here, so each failure comes from making the folder and
        // not from the choice to leave it alone.
        EXPECT_FALSE(MakeDefaultDownloadFolder(c.folder, c.folder, &error));
        EXPECT_TRUE(error.contains(c.folder)) << error.toStdString();
        EXPECT_TRUE(error.contains(c.why)) << error.toStdString();
    }
    // The folder must not be made through the link, at the place it points to.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/nowhere"));
}
