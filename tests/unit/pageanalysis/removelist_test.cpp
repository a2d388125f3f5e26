#include "core/errors.h"
#include "pageanalysis/pagecheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Write(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(RemoveList, FirstFolderWithTheFileWins) {
    QTemporaryDir program, user;
    PageCheck y;
    y.loadRemovalList({program.path(), user.path()});
    EXPECT_TRUE(y.removalList().isEmpty());

    Write(user.filePath("remove.cfg"), "a=\r\n\nb=");
    y.loadRemovalList({program.path(), user.path()});
    EXPECT_EQ(y.removalList(), QByteArrayList({"a=", "", "b="}));

    Write(program.filePath("remove.cfg"), "p=\n");
    y.loadRemovalList({program.path(), user.path()});
    EXPECT_EQ(y.removalList(), QByteArrayList({"p="}));
}

TEST(RemoveList, AtMostTwentyOneEntries) {
    QTemporaryDir dir;
    QByteArray text;
    for (int i = 0; i < 30; ++i)
        text += "k" + QByteArray::number(i) + "=\n";
    Write(dir.filePath("remove.cfg"), text);
    PageCheck y;
    y.loadRemovalList({dir.path()});
    ASSERT_EQ(y.removalList().size(), 21);
    EXPECT_EQ(y.removalList().last(), "k20=");
}

TEST(RemoveList, UnreadableFileThrows) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("remove.cfg")); // exists, cannot be read as a file
    PageCheck y;
    EXPECT_THROW(y.loadRemovalList({dir.path()}), JobError);
}

} // namespace
