#include "core/errors.h"
#include "pageanalysis/uyoutube.h"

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
    UYoutube y;
    y.DameQuitos({program.path(), user.path()});
    EXPECT_TRUE(y.QuitaT().isEmpty());

    Write(user.filePath("remove.cfg"), "a=\r\n\nb=");
    y.DameQuitos({program.path(), user.path()});
    EXPECT_EQ(y.QuitaT(), QByteArrayList({"a=", "", "b="}));

    Write(program.filePath("remove.cfg"), "p=\n");
    y.DameQuitos({program.path(), user.path()});
    EXPECT_EQ(y.QuitaT(), QByteArrayList({"p="}));
}

TEST(RemoveList, AtMostTwentyOneEntries) {
    QTemporaryDir dir;
    QByteArray text;
    for (int i = 0; i < 30; ++i)
        text += "k" + QByteArray::number(i) + "=\n";
    Write(dir.filePath("remove.cfg"), text);
    UYoutube y;
    y.DameQuitos({dir.path()});
    ASSERT_EQ(y.QuitaT().size(), 21);
    EXPECT_EQ(y.QuitaT().last(), "k20=");
}

TEST(RemoveList, UnreadableFileThrows) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("remove.cfg")); // exists, cannot be read as a file
    UYoutube y;
    EXPECT_THROW(y.DameQuitos({dir.path()}), JobError);
}

} // namespace
