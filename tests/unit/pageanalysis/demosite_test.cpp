#include "bodysource.h"
#include "otherpages.h"
#include "sitefixture.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>

namespace {

struct Fetched {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray length;
    QByteArray encoding;
    QByteArray type;
    int redirects = 0;
};

Fetched Fetch(const QString &address, const QByteArray &verb = "GET", int timeoutMs = 3000) {
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(timeoutMs);
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, verb));
    Fetched f;
    QObject::connect(reply.get(), &QNetworkReply::redirected, [&] { ++f.redirects; });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] { f.body += reply->readAll(); });
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    f.body += reply->readAll();
    f.error = reply->error();
    f.length = reply->rawHeader("Content-Length");
    f.encoding = reply->rawHeader("Transfer-Encoding");
    f.type = reply->rawHeader("Content-Type");
    return f;
}

// What a plain socket sees: the header block, the body bytes and whether the
// server ended the connection within the time limit.
struct Raw {
    QByteArray header;
    QByteArray body;
    bool closed = false;
};

Raw RawGet(quint16 port, const QByteArray &target, int limitMs = 3000) {
    QTcpSocket socket;
    QByteArray all;
    Raw raw;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { all += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] {
        raw.closed = true;
        loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, [&] {
        raw.closed = true;
        loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write("GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n");
    loop.exec();
    socket.disconnect(); // closing the socket below is not the server's doing
    all += socket.readAll();
    const qsizetype end = all.indexOf("\r\n\r\n");
    raw.header = all.left(end);
    raw.body = all.mid(end + 4);
    return raw;
}

class DemoSiteTest : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        site.addPage("/p", body);
    }
    QString at(const QString &pathAndQuery) const { return site.baseUrl() + pathAndQuery; }
    const QByteArray body = QByteArray(100000, 'b');
};

TEST_F(DemoSiteTest, ServesPagesFilesAndGeneratedBytes) {
    Fetched f = Fetch(at("/p?unknown=1&title=DMS&signature=x"));
    EXPECT_EQ(f.status, 200);
    EXPECT_EQ(f.body, body);
    EXPECT_EQ(f.length, "100000");
    f = Fetch(at("/media/clip.webm?itag=43"));
    EXPECT_EQ(f.body, QByteArray(4096, 'm'));
    f = Fetch(at("/bytes?size=70000"));
    ASSERT_EQ(f.body.size(), 70000);
    for (qsizetype i : {0, 250, 251, 69999})
        EXPECT_EQ(f.body[i], PatternBody::byteAt(i));
    f = Fetch(at("/p"), "HEAD");
    EXPECT_EQ(f.length, "100000");
    EXPECT_TRUE(f.body.isEmpty());
    EXPECT_EQ(Fetch(at("/nothing")).status, 404);
    EXPECT_EQ(Fetch(at("/p"), "POST").status, 405);
    EXPECT_TRUE(Fetch(site.watchUrl()).body.contains("stream_map"));
}

// yt-dlp tells a direct media address from a page by its Content-Type.
TEST_F(DemoSiteTest, PagesForYtdlpAndMediaTypes) {
    const struct {
        const char *path;
        QByteArray type;
    } cases[] = {
        {"/html5", "text/html; charset=utf-8"},    {"/hls", "text/html; charset=utf-8"},
        {"/media/clip.mp4?itag=22", "video/mp4"},  {"/media/clip.webm", "video/webm"},
        {"/bytes/big.mp4?size=1000", "video/mp4"}, {"/bytes?size=1000", "application/octet-stream"},
    };
    for (const auto &c : cases) {
        const Fetched f = Fetch(at(c.path));
        EXPECT_EQ(f.status, 200) << c.path;
        EXPECT_EQ(f.type, c.type) << c.path;
    }
    const QByteArray named = Fetch(at("/bytes/big.mp4?size=70000&rate=10000000")).body;
    ASSERT_EQ(named.size(), 70000);
    EXPECT_EQ(named[69999], PatternBody::byteAt(69999));
    const QByteArray index = Fetch(at("/")).body;
    for (const QString &path : {DemoHtml5Path(), DemoHlsPath(), QString("/media/clip.mp4")})
        EXPECT_TRUE(index.contains("href=\"" + url(path) + '"')) << path.toStdString();
}

TEST_F(DemoSiteTest, FaultModes) {
    Fetched f = Fetch(at("/p?status=503"));
    EXPECT_EQ(f.status, 503);
    EXPECT_EQ(f.body, "Status 503\n");

    f = Fetch(at("/p?redirects=3&x=1"));
    EXPECT_EQ(f.redirects, 3);
    EXPECT_EQ(f.status, 200);
    EXPECT_EQ(f.body, body);

    f = Fetch(at("/p?redirects=1&status=404")); // redirects come first
    EXPECT_EQ(f.redirects, 1);
    EXPECT_EQ(f.status, 404);

    f = Fetch(at("/p?nolength=1"));
    EXPECT_TRUE(f.length.isEmpty());
    EXPECT_EQ(f.body, body);

    f = Fetch(at("/p?chunked=1"));
    EXPECT_EQ(f.encoding, "chunked");
    EXPECT_EQ(f.body, body);

    // Truncation and reset, as a plain socket sees them: the client has to
    // notice the short body itself.
    Raw raw = RawGet(site.port(), "/p?truncate=1");
    EXPECT_TRUE(raw.header.contains("Content-Length: 100000"));
    EXPECT_EQ(raw.body, body.left(50000));
    EXPECT_TRUE(raw.closed);
    raw = RawGet(site.port(), "/p?reset=1");
    EXPECT_TRUE(raw.header.contains("Content-Length: 100000"));
    EXPECT_LE(raw.body.size(), 50000);
    EXPECT_TRUE(raw.closed);
    raw = RawGet(site.port(), "/p?stall=1", 700);
    EXPECT_EQ(raw.body, body.left(50000));
    EXPECT_FALSE(raw.closed);

    QElapsedTimer t;
    t.start();
    f = Fetch(at("/p?stall=1"), "GET", 500);
    EXPECT_EQ(f.error, QNetworkReply::OperationCanceledError); // the client's time-out
    EXPECT_EQ(f.body, body.left(50000));
    EXPECT_LT(t.elapsed(), 5000);

    t.restart();
    f = Fetch(at("/p?rate=200000")); // 100 kB at 200 kB/s
    EXPECT_EQ(f.body, body);
    EXPECT_GE(t.elapsed(), 300);

    t.restart();
    site.setDelayMs(100);
    f = Fetch(at("/p?delay=200"));
    EXPECT_EQ(f.body, body);
    EXPECT_GE(t.elapsed(), 300);
}

TEST(DemoSiteMedia, PreparesPlayableClips) {
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty())
        GTEST_SKIP() << "ffprobe not installed";
    QTemporaryDir dir;
    DemoSite site;
    ASSERT_TRUE(site.prepareMedia(dir.path()));
    ASSERT_TRUE(site.prepareYtdlpMedia(dir.path()));
    ASSERT_TRUE(site.listen());
    const QStringList codecs = {"h264,aac", "vp8,vorbis", "flv1,mp3", "h263,aac"};
    const QStringList names = DemoSite::mediaNames();
    ASSERT_EQ(names.size(), codecs.size());
    for (int i = 0; i < names.size(); ++i) {
        QProcess probe;
        probe.start(ffprobe, {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0",
                              dir.filePath(names[i])});
        ASSERT_TRUE(probe.waitForFinished(30000));
        QStringList found =
            QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        found.sort();
        QStringList want = codecs[i].split(',');
        want.sort();
        EXPECT_EQ(found, want) << names[i].toStdString();
        QFile file(dir.filePath(names[i]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(Fetch(site.baseUrl() + DemoSite::mediaPath(names[i])).body, file.readAll());
    }
    // Every address the yt-dlp pages name is served, down to the HLS segments.
    QStringList pending;
    for (const QByteArray &page : {DemoHtml5Page(), DemoHlsPage()}) {
        static const QRegularExpression Source(R"re(src="([^"]+)")re");
        for (const QRegularExpressionMatch &m : Source.globalMatch(QString::fromUtf8(page)))
            pending << site.baseUrl() + m.captured(1);
    }
    ASSERT_EQ(pending.size(), 4);
    int segments = 0;
    while (!pending.isEmpty()) {
        const QString address = pending.takeFirst();
        const Fetched f = Fetch(address);
        ASSERT_EQ(f.status, 200) << address.toStdString();
        if (!address.endsWith(".m3u8"))
            continue;
        for (const QByteArray &line : f.body.split('\n'))
            if (!line.isEmpty() && !line.startsWith('#'))
                pending << QUrl(address).resolved(QUrl(QString::fromUtf8(line))).toString();
        segments += f.body.count(".ts\n");
    }
    EXPECT_GE(segments, 6); // two variants of three one-second segments

    // A second run keeps what is there.
    const QDateTime before = QFileInfo(dir.filePath(names[0])).lastModified();
    EXPECT_TRUE(site.prepareMedia(dir.path()));
    EXPECT_EQ(QFileInfo(dir.filePath(names[0])).lastModified(), before);
}

} // namespace
