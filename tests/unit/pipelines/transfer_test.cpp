#include "demosite.h"
#include "errors.h"
#include "httptransfer.h"
#include "testreporter.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class TransferTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QTemporaryDir media;
    DemoSite site;
    TestReporter reporter;
    QString source;

    void SetUp() override {
        ASSERT_TRUE(site.listen());
        source = media.path() + "/stream.bin";
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray block(64 * 1024, 'v');
        for (int i = 0; i < 8; ++i)
            f.write(block);
        f.close();
        site.addFile("/stream.bin", source);
        reporter.state.Status2 = "% Downloading file...";
    }

    QString target() const { return dir.path() + "/tin.MP4"; }

    QStringList leftovers() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    // Runs one transfer; "" on success, else "error" or "cancel".
    std::string get(const QString &url, int stallMs = 1500) {
        HttpTransfer http(reporter);
        http.setStallTimeout(stallMs);
        try {
            http.Get(url, target());
        } catch (const CancelAbort &) {
            return "cancel";
        } catch (const JobError &) {
            return "error";
        }
        return "";
    }
};

} // namespace

TEST_F(TransferTest, DeliversTheBodyWithProgressAndLeavesNoPart) {
    EXPECT_EQ(get(site.baseUrl() + "/stream.bin"), "");
    EXPECT_EQ(QFileInfo(target()).size(), 512 * 1024);
    EXPECT_EQ(leftovers(), QStringList{"tin.MP4"});
    EXPECT_EQ(reporter.pos, 100);
    ASSERT_FALSE(reporter.statuses.isEmpty());
    // The status shows the bar's previous position.
    EXPECT_TRUE(reporter.statuses.last().startsWith("STATUS: "));
    EXPECT_TRUE(reporter.statuses.last().endsWith("% Downloading file..."));
    EXPECT_NE(reporter.statuses.last(), "STATUS: 100% Downloading file...");
}

TEST_F(TransferTest, BodiesWithoutALengthArriveWithoutProgress) {
    for (const char *mode : {"chunked=1", "nolength=1"}) {
        SCOPED_TRACE(mode);
        reporter.statuses.clear();
        reporter.pos = 0;
        EXPECT_EQ(get(site.baseUrl() + "/stream.bin?" + mode), "");
        EXPECT_EQ(QFileInfo(target()).size(), 512 * 1024);
        EXPECT_TRUE(reporter.statuses.isEmpty());
        EXPECT_EQ(reporter.pos, 0);
    }
}

TEST_F(TransferTest, RedirectsUpToFifteenAreFollowed) {
    EXPECT_EQ(get(site.baseUrl() + "/stream.bin?redirects=15"), "");
    EXPECT_EQ(QFileInfo(target()).size(), 512 * 1024);
    QFile::remove(target());
    EXPECT_EQ(get(site.baseUrl() + "/stream.bin?redirects=16"), "error");
    EXPECT_TRUE(leftovers().isEmpty());
}

// Behind a redirect Qt may hand over the redirect's Content-Length joined
// with the final one; a complete body must not then count as truncated.
TEST(AnnouncedLength, TakesTheFinalResponsesValue) {
    const struct {
        const char *header;
        qint64 length;
    } cases[] = {{"", -1},    {"524288", 524288}, {" 512 ", 512}, {"0", 0}, {"43, 524288", 524288},
                 {"abc", -1}, {"-5", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(HttpTransfer::AnnouncedLength(c.header), c.length) << c.header;
}

TEST_F(TransferTest, EmptyBodyGivesAnEmptyFile) {
    QFile empty(media.path() + "/empty");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    site.addFile("/empty", empty.fileName());
    EXPECT_EQ(get(site.baseUrl() + "/empty"), "");
    EXPECT_TRUE(QFileInfo::exists(target()));
    EXPECT_EQ(QFileInfo(target()).size(), 0);
}

TEST_F(TransferTest, FaultsEndInAnErrorWithNothingLeft) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refused = QString("http://127.0.0.1:%1/stream.bin").arg(closed.serverPort());
    closed.close();

    const struct {
        const char *name;
        QString url;
    } faults[] = {
        {"refused", refused},
        {"reset mid-body", site.baseUrl() + "/stream.bin?reset=1"},
        {"stall", site.baseUrl() + "/stream.bin?stall=1"},
        {"404", site.baseUrl() + "/stream.bin?status=404"},
        {"403", site.baseUrl() + "/stream.bin?status=403"},
        {"500 with a body", site.baseUrl() + "/stream.bin?status=500"},
        {"shorter than its length", site.baseUrl() + "/stream.bin?truncate=1"},
        {"not http", "ftp://127.0.0.1/stream.bin"},
        {"file address", "file:///etc/passwd"},
    };
    for (const auto &fault : faults) {
        SCOPED_TRACE(fault.name);
        EXPECT_EQ(get(fault.url), "error");
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(",").toStdString();
    }
}

TEST_F(TransferTest, CancelEndsAnyTransferSilently) {
    for (const char *mode : {"rate=65536", "rate=65536&chunked=1", "stall=1"}) {
        SCOPED_TRACE(mode);
        reporter.state.FCancel = false;
        QTimer::singleShot(300, [&] { reporter.state.FCancel = true; });
        EXPECT_EQ(get(site.baseUrl() + "/stream.bin?" + mode, 20000), "cancel");
        EXPECT_TRUE(leftovers().isEmpty());
    }
}
