#include "mediacheck.h"
#include "pageanalysis/networkcontext.h"
#include "pageanalysis/ratelimiter.h"
#include "pageanalysis/ytdlpformats.h"
#include "pageanalysis/ytdlpprogram.h"
#include "pageanalysis/ytdlpprogress.h"
#include "pipelines/fetch/ytdlpmerge.h"
#include "ytdlpfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QList<int> Feed(int parts, const QList<QByteArray> &lines) {
    YtdlpProgress progress(parts);
    QList<int> shown;
    for (const QByteArray &line : lines)
        if (const std::optional<int> p = progress.feed(line))
            shown << *p;
    return shown;
}

QStringList Entries(const QString &dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

TEST(YtdlpProgressTest, FollowsOnePartOrAPairAndNeverGoesBack) {
    EXPECT_EQ(
        Feed(1, {"[info] abc: Downloading 1 format(s): hls-800",
                 "[download]   2.5% of ~  40.39KiB at  151.78KiB/s ETA 00:00 (frag 0/1)",
                 "[download]  37.1% of ~  40.39KiB at    1.45MiB/s ETA 00:00 (frag 0/1)",
                 // a grown estimate moves the share back: not shown
                 "[download]  30.0% of ~  60.00KiB at    1.45MiB/s ETA 00:00 (frag 1/2)",
                 "[download] 100.0% of ~  40.39KiB at    3.60MiB/s ETA 00:00 (frag 1/1)",
                 "[download] 100% of   40.39KiB in 00:00:00 at 1.65MiB/s",
                 "[download] Destination: x.mp4", "[download]   1.00MiB at 2MiB/s (00:00:01)"}),
        QList<int>({2, 37, 100}));
    EXPECT_EQ(Feed(2, {"[download]  50.0% of 4.00MiB at 1MiB/s ETA 00:02",
                       "[download] 100% of 4.00MiB in 00:00:04 at 1MiB/s",
                       "[download]   0.0% of 1.00MiB at 1MiB/s ETA 00:01",
                       "[download]  50.0% of 1.00MiB at 1MiB/s ETA 00:01",
                       "[download] 100% of 1.00MiB in 00:00:01 at 1MiB/s"}),
              QList<int>({25, 50, 75, 100}));
}

// The merge command with the real ffmpeg, on names that ffmpeg would
// otherwise read as an option or a protocol.
TEST(YtdlpMergeTest, MergesPictureAndSoundByCopy) {
    const QString media = YtdlpMediaDir();
    ASSERT_FALSE(media.isEmpty());
    QTemporaryDir dir;
    const QString video = dir.filePath("-v:1.mp4");
    const QString audio = dir.filePath("a:b.m4a");
    ASSERT_TRUE(QFile::copy(media + "/video.mp4", video));
    ASSERT_TRUE(QFile::copy(media + "/audio.m4a", audio));
    const QString out = dir.filePath("-merged:x.mp4");
    ASSERT_TRUE(
        RunProgram("ffmpeg", QStringList{"-v", "error"} + MergeArguments(video, audio, out)));
    const QJsonObject probe = ProbeMedia(out);
    EXPECT_EQ(FirstStream(probe, "video").value("codec_name").toString(), "h264");
    EXPECT_EQ(FirstStream(probe, "audio").value("codec_name").toString(), "aac");
}

namespace {

class YtdlpDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString why;
        if (FindYtdlp(&why).isEmpty())
            GTEST_SKIP() << why.toStdString();
        media = ServeYtdlpSite(server);
        ASSERT_FALSE(media.isEmpty());
        ASSERT_TRUE(folder.isValid());
    }

    // The HLS page as the page analysis leaves it, and the request for its best quality.
    YtdlpDownload::Request HlsRequest() {
        YtdlpExtract extract;
        const YtdlpExtractResult r = RunExtract(extract, server.base() + "/hls.html");
        EXPECT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
        const YtdlpMedia m = ReadYtdlpMedia(r.info);
        EXPECT_FALSE(m.qualities.isEmpty());
        if (m.qualities.isEmpty())
            return {};
        const YtdlpQuality &q = m.qualities.first();
        return {r.json,      q.video.formatId, q.audio ? q.audio->formatId : QByteArray(),
                q.container, folder.path(),    "vou"};
    }

    QString media;
    MediaServer server;
    QTemporaryDir folder;
};

} // namespace

TEST_F(YtdlpDownloadTest, HlsFormatIsFetchedByYtdlpIntoTheFolder) {
    const YtdlpDownload::Request request = HlsRequest();
    YtdlpDownload job;
    QList<int> progress;
    QObject::connect(&job, &YtdlpDownload::progress, [&](int p) { progress << p; });
    const YtdlpDownloadResult r = RunDownload(job, request);
    ASSERT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
    EXPECT_EQ(r.path, folder.filePath("vou.mp4"));
    EXPECT_EQ(Entries(folder.path()), QStringList({"vou.mp4"}));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), 100);
    const QJsonObject probe = ProbeMedia(r.path);
    EXPECT_EQ(FirstStream(probe, "video").value("width").toInt(), 640);
    EXPECT_EQ(FirstStream(probe, "audio").value("codec_name").toString(), "aac");
}

// Under the process's speed limit yt-dlp keeps to its share of it: the
// limit over the downloads that may run at once, handed on as --limit-rate.
TEST_F(YtdlpDownloadTest, YtdlpKeepsToItsShareOfTheSpeedLimit) {
    const YtdlpDownload::Request request = HlsRequest();
    auto limiter = std::make_shared<RateLimiter>();
    limiter->setBytesPerSecond(512 * 1024);
    limiter->setShares(2);
    NetworkSettings settings;
    settings.rateLimiter = limiter;
    NetworkContext network(settings);
    YtdlpDownload job;
    QStringList log;
    QObject::connect(&job, &YtdlpDownload::logLine, [&](const QString &l) { log << l; });
    QElapsedTimer clock;
    clock.start();
    const YtdlpDownloadResult r = RunDownload(job, request);
    ASSERT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.first().contains("--limit-rate 262144")) << log.first().toStdString();
    // The segments arrive at no more than the share (the file is a little
    // smaller than what came).
    EXPECT_GE(double(clock.elapsed()), 0.7 * 1000.0 * double(QFileInfo(r.path).size()) / 262144);
}

TEST_F(YtdlpDownloadTest, CancelEndsItAtOnceAndLeavesNothing) {
    YtdlpDownload::Request request = HlsRequest();
    // The first segment never comes in time.
    QFile segment(media + "/hls/v360/s0.ts");
    ASSERT_TRUE(segment.open(QIODevice::ReadOnly));
    server.add("/media/hls/v360/s0.ts", {segment.readAll(), "video/mp2t", {}, {}, 60000});
    YtdlpDownload job;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &job, [&] {
        if (server.requests.contains("GET /media/hls/v360/s0.ts"))
            job.cancel();
    });
    poll.start(20);
    QElapsedTimer clock;
    clock.start();
    const YtdlpDownloadResult r = RunDownload(job, request, 30000);
    EXPECT_EQ(r.status, JobResult::Status::Cancelled) << r.cause.toStdString();
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_TRUE(r.path.isEmpty());
    EXPECT_EQ(Entries(folder.path()), QStringList());
}

TEST_F(YtdlpDownloadTest, UnknownFormatFailsWithYtdlpsCauseAndLeavesNothing) {
    YtdlpDownload::Request request = HlsRequest();
    request.videoId = "nosuch";
    YtdlpDownload job;
    const YtdlpDownloadResult r = RunDownload(job, request);
    EXPECT_EQ(r.status, JobResult::Status::Failed);
    EXPECT_TRUE(r.cause.contains("Requested format is not available")) << r.cause.toStdString();
    EXPECT_EQ(Entries(folder.path()), QStringList());
}

// The last look before yt-dlp: a format naming a local file, chosen alone,
// as a side of a pair or as an answer of one address, fails before any child
// starts; the JSON yt-dlp gets for a web format holds no such format at all,
// and is one video's.
TEST_F(YtdlpDownloadTest, OnlyWebFormatsReachYtdlp) {
    const YtdlpDownload::Request hls = HlsRequest();
    ASSERT_FALSE(hls.infoJson.isEmpty());
    const QString canary = media + "/clip120.webm";
    QTemporaryDir seen;
    ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
    ScopedEnv args("YTDLP_STANDIN_ARGS", seen.filePath("args").toUtf8());
    ScopedEnv info("YTDLP_STANDIN_INFO", seen.filePath("info.json").toUtf8());

    QJsonObject video = QJsonDocument::fromJson(hls.infoJson).object();
    QJsonArray formats = video.value("formats").toArray();
    formats.append(QJsonObject{{"format_id", "local"},
                               {"ext", "webm"},
                               {"protocol", "m3u8"},
                               {"url", "file://" + canary}});
    video["formats"] = formats;
    const QByteArray withLocal = QJsonDocument(video).toJson();
    QJsonObject single = video;
    single.remove("formats");
    single["url"] = "file://" + canary;
    single["format_id"] = "0";
    single["protocol"] = "https";

    const struct {
        const char *name;
        QByteArray json;
        QByteArray videoId;
        QByteArray audioId;
    } refused[] = {
        {"the local format", withLocal, "local", {}},
        {"a pair with a local sound", withLocal, hls.videoId, "local"},
        {"an answer of one local address", QJsonDocument(single).toJson(), "0", {}},
    };
    for (const auto &c : refused) {
        YtdlpDownload::Request request = hls;
        request.infoJson = c.json;
        request.videoId = c.videoId;
        request.audioId = c.audioId;
        YtdlpDownload job;
        const YtdlpDownloadResult r = RunDownload(job, request);
        EXPECT_EQ(r.status, JobResult::Status::Failed) << c.name;
        EXPECT_EQ(r.cause, "the format's address is not http or https") << c.name;
        EXPECT_FALSE(QFile::exists(seen.filePath("args"))) << c.name; // no yt-dlp ran
        EXPECT_EQ(Entries(folder.path()), QStringList()) << c.name;
    }

    // Of another type, yt-dlp would read an address anew: it gets one video.
    video["_type"] = "url";
    YtdlpDownload::Request request = hls;
    request.infoJson = QJsonDocument(video).toJson();
    YtdlpDownload job;
    const YtdlpDownloadResult r = RunDownload(job, request);
    ASSERT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
    QFile given(seen.filePath("info.json"));
    ASSERT_TRUE(given.open(QIODevice::ReadOnly));
    const QByteArray loaded = given.readAll();
    EXPECT_FALSE(loaded.contains("file:")) << loaded.constData();
    EXPECT_EQ(QJsonDocument::fromJson(loaded).object().value("_type"), "video");
    EXPECT_EQ(QJsonDocument::fromJson(loaded).object().value("formats").toArray().size(),
              formats.size() - 1);
}

namespace {

QNetworkReply::NetworkError Fetch(const QByteArray &url, const HeaderList &headers,
                                  QByteArray *body) {
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(QString::fromUtf8(url))};
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    *body = reply->readAll();
    return reply->error();
}

} // namespace

// A big site's answer from the stand-in: the best quality is a pair whose
// server insists on the headers of the JSON; both parts fetched with them
// merge into one file.
TEST(YtdlpBigSiteTest, PairFetchedWithItsHeadersMerges) {
    MediaServer server;
    const QString media = ServeYtdlpSite(server);
    ASSERT_FALSE(media.isEmpty());
    ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
    ScopedEnv base("YTDLP_STANDIN_BASE", server.base().toUtf8());
    YtdlpExtract extract;
    const YtdlpExtractResult r = RunExtract(extract, server.base() + "/watch?v=standin0001");
    ASSERT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
    const YtdlpQuality q = ReadYtdlpMedia(r.info).qualities.value(0);
    ASSERT_EQ(q.formatSpec(), "137+140");

    QTemporaryDir dir;
    QStringList parts;
    for (const YtdlpStream &s : {q.video, *q.audio}) {
        QByteArray body;
        EXPECT_EQ(Fetch(s.url, {}, &body), QNetworkReply::ContentAccessDenied);
        ASSERT_EQ(Fetch(s.url, HeadersFor(s, QUrl(QString::fromUtf8(s.url))), &body),
                  QNetworkReply::NoError);
        parts << dir.filePath(QString::fromLatin1(s.formatId + '.' + s.ext));
        QFile f(parts.last());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    const QString out = dir.filePath("merged." + QString::fromLatin1(q.container));
    ASSERT_TRUE(
        RunProgram("ffmpeg", QStringList{"-v", "error"} + MergeArguments(parts[0], parts[1], out)));
    const QJsonObject probe = ProbeMedia(out);
    EXPECT_EQ(FirstStream(probe, "video").value("codec_name").toString(), "h264");
    EXPECT_EQ(FirstStream(probe, "audio").value("codec_name").toString(), "aac");
}

// A page address with credentials: the file yt-dlp loads is its owner's
// alone, and the Referer it sends to the format's host names the page
// without them (the host answers only to the bare page address).
TEST(YtdlpBigSiteTest, TheLoadedInfoIsPrivateAndItsRefererHoldsNoCredentials) {
    MediaServer server;
    ASSERT_FALSE(ServeYtdlpSite(server).isEmpty());
    QTemporaryDir dir;
    const QString infoCopy = dir.filePath("info-copy.json");
    const QByteArray base = server.base().toUtf8().replace("http://", "http://viewer:Pa55w0rd@");
    ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
    ScopedEnv standinBase("YTDLP_STANDIN_BASE", base);
    ScopedEnv info("YTDLP_STANDIN_INFO", infoCopy.toUtf8());
    YtdlpExtract extract;
    const YtdlpExtractResult r =
        RunExtract(extract, QString::fromUtf8(base + "/watch?v=standin0001"));
    ASSERT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
    ASSERT_TRUE(r.json.contains("Pa55w0rd")); // the answer as yt-dlp gives it

    YtdlpDownload job;
    const YtdlpDownloadResult d = RunDownload(job, {r.json, "18", {}, {}, dir.path(), "vou"});
    ASSERT_EQ(d.status, JobResult::Status::Done) << d.cause.toStdString();
    struct stat copied {};
    ASSERT_EQ(::stat(QFile::encodeName(infoCopy).constData(), &copied), 0);
    EXPECT_EQ(copied.st_mode & 0777, 0600u);
}
