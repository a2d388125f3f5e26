#include "core/errors.h"
#include "core/removallist.h"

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
    EXPECT_TRUE(ReadRemovalList({program.path(), user.path()}).isEmpty());

    Write(user.filePath("remove.cfg"), "a=\r\n\nb=");
    EXPECT_EQ(ReadRemovalList({program.path(), user.path()}), QByteArrayList({"a=", "", "b="}));

    Write(program.filePath("remove.cfg"), "p=\n");
    EXPECT_EQ(ReadRemovalList({program.path(), user.path()}), QByteArrayList({"p="}));
}

TEST(RemoveList, AtMostTwentyOneEntries) {
    QTemporaryDir dir;
    QByteArray text;
    for (int i = 0; i < 30; ++i)
        text += "k" + QByteArray::number(i) + "=\n";
    Write(dir.filePath("remove.cfg"), text);
    const QByteArrayList list = ReadRemovalList({dir.path()});
    ASSERT_EQ(list.size(), 21);
    EXPECT_EQ(list.last(), "k20=");
}

TEST(RemoveList, UnreadableFileThrows) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("remove.cfg")); // exists, cannot be read as a file
    EXPECT_THROW(ReadRemovalList({dir.path()}), JobError);
}

} // namespace
