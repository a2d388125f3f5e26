#include "core/queuesettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// How many downloads run at once: 1 to 4 from queue.cfg; anything else keeps
// the default of 2 and is named in the warning.
TEST(QueueSettings, ParallelFromTheFileWithinItsRange) {
    QTemporaryDir dir;
    const QString path = dir.filePath("queue.cfg");
    const struct {
        const char *content;
        int parallel;
        const char *warning; // a part of it; null: none
    } cases[] = {
        {nullptr, 2, nullptr},
        {"parallel=1\n", 1, nullptr},
        {"# comment\r\n parallel = 4 \r\n", 4, nullptr},
        {"parallel=0\n", 2, "ignored \"parallel=0\" (expected parallel=1 to 4"},
        {"parallel=5\n", 2, "ignored \"parallel=5\""},
        {"parallel=two\nparallel=3\n", 3, "ignored \"parallel=two\""},
        {"jobs=3\n", 2, "ignored \"jobs=3\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(no file)");
        QFile::remove(path);
        if (c.content) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        QString warning;
        EXPECT_EQ(ReadQueueSettings(path, &warning).parallel, c.parallel);
        if (c.warning)
            EXPECT_TRUE(warning.contains(c.warning)) << warning.toStdString();
        else
            EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
    }
    // A folder under its name is refused at once, not waited on.
    QFile::remove(path);
    QDir().mkpath(path);
    QString warning;
    EXPECT_EQ(ReadQueueSettings(path, &warning).parallel, 2);
    EXPECT_TRUE(warning.startsWith("cannot read " + path)) << warning.toStdString();
}

// What the history skips: a word of queue.cfg, written back with the other
// lines kept; an unknown word keeps the default.
TEST(QueueSettings, SkipDownloadedReadAndWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath("queue.cfg");
    const struct {
        const char *line;
        SkipDownloaded skip;
        bool warned;
    } cases[] = {
        {"skip-downloaded=never\n", SkipDownloaded::Never, false},
        {"skip-downloaded=always\n", SkipDownloaded::Always, false},
        {"skip-downloaded=lists\n", SkipDownloaded::ListedVideos, false},
        {"skip-downloaded=yes\n", SkipDownloaded::ListedVideos, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.line);
        f.close();
        QString warning;
        EXPECT_EQ(ReadQueueSettings(path, &warning).skip, c.skip);
        EXPECT_EQ(!warning.isEmpty(), c.warned);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("# mine\nparallel=3\n");
    f.close();
    QueueSettings settings = ReadQueueSettings(path, nullptr);
    settings.skip = SkipDownloaded::Always;
    ASSERT_TRUE(WriteQueueSettings(path, settings));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "# mine\nparallel=3\nskip-downloaded=always\n");
}
