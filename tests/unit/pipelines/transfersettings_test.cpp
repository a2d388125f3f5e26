/*
 * Writes one small configuration text after another to a temporary file and checks the connection
 * count read from it and whether a warning came with it.
 */
#include "pipelines/transfersettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// transfer.cfg: what it may say, and what happens with what it may not.
TEST(TransferSettings, ReadsConnectionsAndWarnsAboutTheRest) {
    QTemporaryDir dir;
    const QString path = dir.filePath("transfer.cfg");
    // Counts from 1 to 16 are taken: 0 and 17 fall back to the default with a warning. A bad line
    // does not spoil a later good one, so "two" followed by 2 gives 2 and still warns.
    const struct {
        const char *text; // nullptr: no file
        int connections;
        bool warns;
    } cases[] = {
        {nullptr, TransferOptions::kDefaultConnections, false},
        {"connections=8\n", 8, false},
        {"# more for a throttling site\r\n connections = 16 \r\n", 16, false},
        {"connections=0\n", TransferOptions::kDefaultConnections, true},
        {"connections=17\n", TransferOptions::kDefaultConnections, true},
        {"connections=two\nconnections=2\n", 2, true},
        {"speed=fast\n", TransferOptions::kDefaultConnections, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no file)");
        QFile::remove(path);
        if (c.text) {
            // The inner block closes f, which flushes the text before the settings are read.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.text);
        }
        QString warning;
        EXPECT_EQ(ReadTransferSettings(path, &warning).connections, c.connections);
        EXPECT_EQ(!warning.isEmpty(), c.warns) << warning.toStdString();
    }
}
