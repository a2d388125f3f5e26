#include "core/errors.h"
#include "core/removallist.h"
#include "core/settings.h"
#include "core/transfersettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

// transfer.cfg: what it may say, and what happens with what it may not.
TEST(TransferSettings, ReadsConnectionsAndWarnsAboutTheRest) {
    QTemporaryDir dir;
    const QString path = dir.filePath("transfer.cfg");
    const struct {
        const char *text; // nullptr: no file
        int connections;
        bool warns;
    } cases[] = {
        {nullptr, TransferSettings::kDefaultConnections, false},
        {"connections=8\n", 8, false},
        {"# more for a throttling site\r\n connections = 16 \r\n", 16, false},
        {"connections=0\n", TransferSettings::kDefaultConnections, true},
        {"connections=17\n", TransferSettings::kDefaultConnections, true},
        {"connections=two\nconnections=2\n", 2, true},
        {"speed=fast\n", TransferSettings::kDefaultConnections, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no file)");
        QFile::remove(path);
        if (c.text) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.text);
        }
        QString warning;
        EXPECT_EQ(ReadTransferSettings(path, &warning).connections, c.connections);
        EXPECT_EQ(!warning.isEmpty(), c.warns) << warning.toStdString();
    }
}

// connections-per-host= sets the budget every download shares to a host;
// one out of range warns and keeps the default, and the default is no line.
TEST(TransferSettings, ReadsTheBudgetPerHostAndWritesItOnlyWhenSet) {
    QTemporaryDir dir;
    const QString path = dir.filePath("transfer.cfg");
    const struct {
        const char *text;
        int perHost;
        bool warns;
    } cases[] = {
        {"connections-per-host=4\n", 4, false},
        {"connections-per-host=32\n", 32, false},
        {"connections-per-host=0\n", TransferSettings::kDefaultConnectionsPerHost, true},
        {"connections-per-host=33\n", TransferSettings::kDefaultConnectionsPerHost, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        QString warning;
        EXPECT_EQ(ReadTransferSettings(path, &warning).connectionsPerHost, c.perHost);
        EXPECT_EQ(!warning.isEmpty(), c.warns) << warning.toStdString();
    }
    TransferSettings settings;
    settings.connectionsPerHost = 12;
    ASSERT_TRUE(WriteTransferSettings(path, settings));
    EXPECT_EQ(ReadTransferSettings(path, nullptr).connectionsPerHost, 12);
    settings.connectionsPerHost = TransferSettings::kDefaultConnectionsPerHost;
    ASSERT_TRUE(WriteTransferSettings(path, settings));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("connections-per-host")); // the default is no line
}

// A speed limit as a person writes it, in transfer.cfg and on the command
// line alike; what it writes back reads the same.
TEST(TransferSettings, ReadsSpeedLimitsAsWrittenByHand) {
    const struct {
        const char *text;
        std::optional<qint64> rate;
    } cases[] = {
        {"500K", 500 * 1024},
        {"2M", 2 * 1024 * 1024},
        {"2m", 2 * 1024 * 1024},
        {"1.5M", 1536 * 1024},
        {" 65536 ", 65536},
        {"1G", qint64(1) << 30},
        {"0", 0},
        {"0K", 0},
        {"1023", std::nullopt},
        {"fast", std::nullopt},
        {"-1M", std::nullopt},
        {"2MB", std::nullopt},
        {"", std::nullopt},
        {"1e6", std::nullopt},
        {"2048G", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseByteRate(c.text), c.rate);
        if (c.rate)
            EXPECT_EQ(ParseByteRate(ByteRateText(*c.rate)), c.rate);
    }
    EXPECT_EQ(ByteRateText(1536 * 1024), "1536K");
    EXPECT_EQ(ByteRateText(1500), "1500");

    QTemporaryDir dir;
    const QString path = dir.filePath("transfer.cfg");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("limit-rate=500K\nlimit-rate=slow\n");
    f.close();
    QString warning;
    EXPECT_EQ(ReadTransferSettings(path, &warning).limitRate, 500 * 1024);
    EXPECT_TRUE(warning.contains("limit-rate=slow")) << warning.toStdString();
}

// Settings that are not regular files (a FIFO nobody writes to, a folder)
// are refused at once instead of blocking start-up; a long bad line is
// quoted short and printable.
TEST(TransferSettings, OnlyRegularFilesAreReadAndWarningsQuoteLittle) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("transfer.cfg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString warning;
    EXPECT_EQ(ReadTransferSettings(fifo, &warning).connections,
              TransferSettings::kDefaultConnections);
    EXPECT_TRUE(warning.contains("not a regular file")) << warning.toStdString();

    QString cfgWarning;
    const WindowSettings window = ReadWindowSettings(fifo, &cfgWarning);
    EXPECT_TRUE(window.folder.isEmpty());
    EXPECT_EQ(window.kindIndex, -1);
    EXPECT_FALSE(window.normalize.has_value());
    EXPECT_TRUE(cfgWarning.contains("not a regular file")) << cfgWarning.toStdString();

    const QString removeFolder = dir.filePath("remove");
    ASSERT_TRUE(QDir().mkpath(removeFolder));
    ASSERT_EQ(::mkfifo(QFile::encodeName(removeFolder + "/remove.cfg").constData(), 0600), 0);
    EXPECT_THROW(ReadRemovalList({removeFolder}), JobError);

    const QString text = dir.filePath("long.cfg");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("speed=" + QByteArray(100000, 'x') + "\x01\x1b[2J\n");
    f.close();
    warning.clear();
    ReadTransferSettings(text, &warning);
    EXPECT_LT(warning.size(), text.size() + 150) << warning.toStdString();
    EXPECT_TRUE(warning.contains("speed=xxx")) << warning.toStdString();
    EXPECT_FALSE(warning.contains(QChar(0x1b)));
}
