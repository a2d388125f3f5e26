// HLS formats on our own connections: each form of playlist downloads to
// what ffmpeg's own copy of it gives, a segment that fails in passing is
// fetched again, a kept download continues from its segments, and what our
// fetch does not do goes on to yt-dlp.
#include "demohls.h"
#include "pageanalysis/hostbudget.h"
#include "pageanalysis/networkcontext.h"
#include "pageanalysis/ratelimiter.h"
#include "pipelinefixture.h"
#include "pipelines/fetch/hlsrecord.h"
#include "pipelines/partrecord.h"
#include "pipelines/transferjob.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

class HlsFetchTest : public PipelineTest {
protected:
    // The HLS set, made once per build and shared by the test processes.
    const QString set = QStringLiteral(TAVRIX_BINARY_DIR "/tests/hls-set");
    QHash<QByteArray, int> requestsFor;

    void SetUp() override {
        PipelineTest::SetUp();
        ASSERT_TRUE(site.prepareHlsSet(set));
        QObject::connect(
            &site, &DemoSite::requestReceived,
            [this](const QByteArray &, const QByteArray &target) { ++requestsFor[target]; });
    }

    QString setUrl(const QString &name) const {
        return site.baseUrl() + DemoHlsSetPath() + "/" + name;
    }
    // The set's media playlist with each line that names a segment passed
    // through change, served under name beside the set.
    QString servePlaylist(const QString &name,
                          const std::function<QByteArray(const QByteArray &)> &change) {
        QFile f(set + "/index.m3u8");
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray text;
        for (const QByteArray &line : f.readAll().split('\n'))
            text += (line.startsWith('#') || line.isEmpty() ? line : change(line)) + '\n';
        site.addPage(DemoHlsSetPath() + "/" + name, text, "application/vnd.apple.mpegurl");
        return setUrl(name);
    }

    // A job for an HLS format yt-dlp found at url.
    DownloadRequest hls(const QString &url) const {
        DownloadRequest r = video({}, 0);
        YtdlpStream s;
        s.formatId = "hls-300";
        s.url = url.toUtf8();
        s.protocol = "m3u8_native";
        s.ext = "mp4";
        s.height = 120;
        YtdlpPick pick;
        pick.quality = MakeYtdlpQuality(s, std::nullopt, "mp4");
        QJsonObject info{
            {"id", "hls1"}, {"title", "HLS"}, {"extractor", "generic"}, {"webpage_url", url}};
        info["formats"] = QJsonArray{QJsonObject{
            {"format_id", "hls-300"}, {"url", url}, {"protocol", "m3u8_native"}, {"ext", "mp4"}}};
        pick.infoJson = QJsonDocument(info).toJson(QJsonDocument::Compact);
        r.pick = pick;
        r.transfer.firstBackoffMs = 20;
        r.transfer.maxBackoffMs = 100;
        r.transfer.stallTimeoutMs = 2000;
        return r;
    }

    // A job for a pair yt-dlp found: picture and sound each an HLS media
    // playlist, or a plain address where protocol says "http".
    DownloadRequest pair(const QString &videoUrl, const QByteArray &videoProtocol,
                         const QString &audioUrl) const {
        DownloadRequest r = hls(videoUrl);
        YtdlpStream v = r.pick->quality.video;
        v.protocol = videoProtocol;
        v.acodec = "none";
        YtdlpStream a = v;
        a.formatId = "hls-audio";
        a.url = audioUrl.toUtf8();
        a.protocol = "m3u8_native";
        a.vcodec = "none";
        a.acodec = "mp4a.40.2";
        a.height = 0;
        r.pick->quality = MakeYtdlpQuality(v, a, "mp4");
        return r;
    }

    int segmentRequests(const QString &prefix) const {
        int n = 0;
        for (auto it = requestsFor.begin(); it != requestsFor.end(); ++it)
            if (it.key().startsWith((DemoHlsSetPath() + "/" + prefix).toUtf8()))
                n += it.value();
        return n;
    }
};

// Streams and duration, as a comparison of two files needs them.
struct Shape {
    QStringList codecs;
    double seconds = 0;
};

Shape ShapeOf(const QString &path) {
    const QJsonObject probe = ProbeMedia(path);
    Shape shape;
    for (const QJsonValue &s : probe.value("streams").toArray())
        shape.codecs << s.toObject().value("codec_name").toString();
    shape.codecs.sort();
    shape.seconds = probe.value("format").toObject().value("duration").toString().toDouble();
    return shape;
}

// ffmpeg's own copy of the playlist (read from the set's folder): what the
// download must match.
Shape FfmpegCopy(const QString &playlist, const QString &out) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-allowed_extensions", "ALL",
                            "-i", playlist, "-map", "0:v?", "-map", "0:a?", "-c", "copy", out});
    EXPECT_TRUE(ffmpeg.waitForFinished(60000));
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().constData();
    return ShapeOf(out);
}

} // namespace

TEST_F(HlsFetchTest, EachFormOfPlaylistGivesWhatFfmpegsCopyGives) {
    for (const char *name : {"index.m3u8", "ranges.m3u8", "aes.m3u8", "fmp4.m3u8", "master.m3u8"}) {
        SCOPED_TRACE(name);
        reporter.logLines.clear();
        start(hls(setUrl(name)));
        const JobResult r = waitForEnd();
        ASSERT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
        EXPECT_TRUE(reporter.logLines.join('\n').contains("HLS: 12 segments"))
            << reporter.logLines.join('\n').toStdString();
        const Shape ours = ShapeOf(r.path);
        // The master's first variant is index.m3u8; ffmpeg would copy both.
        const QString own = QString(name) == "master.m3u8" ? "index.m3u8" : name;
        const Shape theirs = FfmpegCopy(set + "/" + own, media.path() + "/reference.mp4");
        EXPECT_EQ(ours.codecs, theirs.codecs);
        EXPECT_EQ(ours.codecs, QStringList({"aac", "h264"}));
        EXPECT_NEAR(ours.seconds, theirs.seconds, 0.1);
        EXPECT_NEAR(ours.seconds, DemoHlsSetSeconds(), 0.25);
        EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
        QFile::remove(r.path);
    }
}

// Every segment's bytes are taken from the process's rate limiter, as every
// transfer's are.
TEST_F(HlsFetchTest, SegmentsDrawOnTheProcessRateLimiter) {
    qint64 segments = 0;
    for (int i = 0; i < DemoHlsSetSegments(); ++i)
        segments += QFileInfo(set + "/s" + QString::number(i) + ".ts").size();
    const RateLimiter &limiter = NetworkContext::current().rateLimiter();
    const qint64 before = limiter.spent();
    start(hls(setUrl("index.m3u8")));
    ASSERT_EQ(waitForEnd().status, JobResult::Status::Done);
    EXPECT_GE(limiter.spent() - before, segments);
}

// The lanes take their slots from the host's budget as the transfer's
// connections do: six lanes and a transfer of four connections beside them
// keep to a budget of two connections to the host, and both end whole.
TEST_F(HlsFetchTest, LanesKeepToTheHostsBudget) {
    constexpr int kBudget = 2;
    auto budget = std::make_shared<HostBudget>(kBudget);
    NetworkSettings settings;
    settings.hostBudget = budget;
    NetworkContext network(settings);
    const QString beside = media.path() + "/beside.bin";
    TransferOptions options;
    options.connections = 4;
    options.parallelFrom = 64 * 1024;
    options.smallestPiece = 16 * 1024;
    TransferJob transfer(site.baseUrl() + "/bytes?size=600000&rate=2000000", beside, options);
    QSignalSpy transferEnded(&transfer, &TransferJob::finished);
    // The playlist's own read is a page fetch, outside the budget: the
    // transfer starts once the segments do.
    start(hls(setUrl("index.m3u8")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return segmentRequests("s") > 0; }, 30000));
    transfer.start();
    const JobResult r = waitForEnd();
    ASSERT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
    EXPECT_NEAR(ShapeOf(r.path).seconds, DemoHlsSetSeconds(), 0.25);
    ASSERT_TRUE(!transferEnded.isEmpty() || transferEnded.wait(30000));
    EXPECT_EQ(transferEnded.first().first().value<JobResult>().status, JobResult::Status::Done);
    EXPECT_EQ(QFileInfo(beside).size(), 600000);
    EXPECT_LE(site.mostConnections(), kBudget);
    const QString log = reporter.logLines.join('\n');
    EXPECT_FALSE(log.contains("attempt")) << log.toStdString();
    job.reset(); // before the budget it drew on
}

// A pair whose sides are HLS media playlists (or one of them a plain
// address) is fetched by our own connections, each HLS side by its
// segments, and merged: the picture of the first, the sound of the second,
// without yt-dlp.
TEST_F(HlsFetchTest, APairOfPlaylistsIsFetchedByOurOwnAndMerged) {
    const struct {
        const char *name;
        QString video;
        QByteArray protocol;
        int playlists; // HLS sides
    } cases[] = {
        {"both HLS", setUrl("fmp4.m3u8"), "m3u8_native", 2},
        {"the picture a plain address", site.baseUrl() + DemoHlsSetPath() + "/clip.mp4", "https",
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reporter.logLines.clear();
        start(pair(c.video, c.protocol, setUrl("index.m3u8")));
        const JobResult r = waitForEnd();
        ASSERT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
        const QString log = reporter.logLines.join('\n');
        EXPECT_EQ(log.count("HLS: 12 segments"), c.playlists) << log.toStdString();
        EXPECT_FALSE(log.contains("yt-dlp")) << log.toStdString();
        const Shape shape = ShapeOf(r.path);
        EXPECT_EQ(shape.codecs, QStringList({"aac", "h264"}));
        EXPECT_NEAR(shape.seconds, DemoHlsSetSeconds(), 0.25);
        EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
        EXPECT_EQ(userFiles(), QStringList({QFileInfo(r.path).fileName()}));
        QFile::remove(r.path);
    }
}

// A queued pair keeps the side it finished: when the sound's playlist was
// refused, the next attempt fetches only the sound and merges.
TEST_F(HlsFetchTest, AKeptPairFetchesOnlyTheSideItLacks) {
    const QString gone = servePlaylist("gone.m3u8", [](const QByteArray &line) {
        return line == "s5.ts" ? QByteArray("missing.ts") : line;
    });
    DownloadRequest request = pair(setUrl("fmp4.m3u8"), "m3u8_native", gone);
    request.partialFolder = media.path() + "/partial";
    start(request);
    const JobResult refused = waitForEnd();
    ASSERT_EQ(refused.status, JobResult::Status::Failed);
    EXPECT_TRUE(refused.cause.contains("segment 6 of 12: HTTP 404")) << refused.cause.toStdString();

    // What the first attempt had sent reaches the site before the count starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.openConnections() == 0; }, 10000));
    QTest::qWait(300);
    requestsFor.clear();
    request.pick->quality.audio->url = setUrl("index.m3u8").toUtf8();
    start(request);
    const JobResult r = waitForEnd();
    ASSERT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
    EXPECT_EQ(segmentRequests("f"), 0); // the picture's playlist and segments
    EXPECT_EQ(segmentRequests("s"), DemoHlsSetSegments());
    EXPECT_EQ(ShapeOf(r.path).codecs, QStringList({"aac", "h264"}));
}

// A segment answered 503 once, and another twice, are fetched again; the
// result is whole.
TEST_F(HlsFetchTest, SegmentsThatFailInPassingAreFetchedAgain) {
    const QString url = servePlaylist("flaky.m3u8", [](const QByteArray &line) {
        if (line == "s3.ts")
            return line + "?busy=1";
        if (line == "s7.ts")
            return line + "?busy=2";
        return line;
    });
    start(hls(url));
    const JobResult r = waitForEnd();
    ASSERT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
    const QString log = reporter.logLines.join('\n');
    EXPECT_TRUE(log.contains("segment 4 of 12: HTTP 503")) << log.toStdString();
    EXPECT_EQ(requestsFor.value((DemoHlsSetPath() + "/s3.ts?busy=1").toUtf8()), 2);
    EXPECT_EQ(requestsFor.value((DemoHlsSetPath() + "/s7.ts?busy=2").toUtf8()), 3);
    EXPECT_EQ(requestsFor.value((DemoHlsSetPath() + "/s0.ts").toUtf8()), 1);
    EXPECT_NEAR(ShapeOf(r.path).seconds, DemoHlsSetSeconds(), 0.25);
}

// A refusal ends the download with what failed named, as does a key that is
// none or the wrong one; nothing stays.
TEST_F(HlsFetchTest, WhatCannotBeFetchedOrDecryptedEndsTheDownloadNamed) {
    const QString gone = servePlaylist("gone.m3u8", [](const QByteArray &line) {
        return line == "s5.ts" ? QByteArray("missing.ts") : line;
    });
    QFile aes(set + "/aes.m3u8");
    ASSERT_TRUE(aes.open(QIODevice::ReadOnly));
    const QByteArray encrypted = aes.readAll();
    const QString path = DemoHlsSetPath() + "/";
    site.addPage(path + "short.bin", "12345", "application/octet-stream");
    site.addPage(path + "wrong.bin", QByteArray(16, 'x'), "application/octet-stream");
    for (const char *key : {"short", "wrong"})
        site.addPage(
            path + key + ".m3u8",
            QByteArray(encrypted).replace("\"key.bin\"", "\"" + QByteArray(key) + ".bin\""),
            "application/vnd.apple.mpegurl");
    const struct {
        QString url;
        const char *cause;
    } cases[] = {{gone, "segment 6 of 12: HTTP 404"},
                 {setUrl("short.m3u8"), "the HLS key is not 16 bytes long"},
                 {setUrl("wrong.m3u8"), "does not decrypt with its key"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cause);
        start(hls(c.url));
        const JobResult r = waitForEnd();
        ASSERT_EQ(r.status, JobResult::Status::Failed);
        EXPECT_EQ(r.kind, CauseKind::Server);
        EXPECT_TRUE(r.cause.contains(c.cause)) << r.cause.toStdString();
        EXPECT_TRUE(userFiles().isEmpty());
        EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
    }
}

// A queued item's download stopped midway keeps its segments and their
// record; the next attempt fetches only the segments the record lacks.
TEST_F(HlsFetchTest, AKeptDownloadContinuesFromItsSegments) {
    const QString url =
        servePlaylist("slow.m3u8", [](const QByteArray &line) { return line + "?rate=20000"; });
    const QString partial = media.path() + "/partial";
    DownloadRequest request = hls(url);
    request.partialFolder = partial;
    request.transfer.recordEveryMs = 0; // a record after each segment
    start(request);
    const QString record = partial + "/download.MP4.hls.record";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QString problem;
            const auto kept = LoadHlsRecord(record, &problem);
            return kept && kept->pieces >= 3;
        },
        60000));
    job.reset(); // as when the program goes: no result, the segments kept
    QString problem;
    const std::optional<HlsRecord> kept = LoadHlsRecord(record, &problem);
    ASSERT_TRUE(kept) << problem.toStdString();
    ASSERT_LT(kept->pieces, DemoHlsSetSegments());
    QTest::qWait(300); // the requests the first job had sent reach the site before the count
    // It reads as a part record too: the bytes a queued item keeps count.
    const std::optional<PartRecord> asPart = LoadPartRecord(record, &problem);
    ASSERT_TRUE(asPart) << problem.toStdString();
    EXPECT_EQ(asPart->filledBytes(), kept->bytes);
    requestsFor.clear();

    start(request);
    const JobResult r = waitForEnd();
    ASSERT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
    EXPECT_TRUE(reporter.logLines.join('\n').contains("Continuing from piece"));
    for (int i = 0; i < DemoHlsSetSegments(); ++i) {
        const QByteArray path =
            (DemoHlsSetPath() + "/s" + QString::number(i) + ".ts?rate=20000").toUtf8();
        EXPECT_EQ(requestsFor.value(path), i < kept->pieces ? 0 : 1) << path.constData();
    }
    EXPECT_NEAR(ShapeOf(r.path).seconds, DemoHlsSetSeconds(), 0.25);
    EXPECT_TRUE(QDir(partial).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(partial).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

// Cancel during the segments ends the job at once; nothing is left.
TEST_F(HlsFetchTest, CancelDuringTheSegmentsLeavesNothing) {
    const QString url =
        servePlaylist("slower.m3u8", [](const QByteArray &line) { return line + "?rate=5000"; });
    start(hls(url));
    ASSERT_TRUE(QTest::qWaitFor([&] { return segmentRequests("s") >= 2; }, 30000));
    job->cancel();
    EXPECT_EQ(waitForEnd(5000).status, JobResult::Status::Cancelled);
    EXPECT_TRUE(userFiles().isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}

// A live playlist (no end), and one of another encryption, go on to yt-dlp
// as before: the stand-in says it was asked.
TEST_F(HlsFetchTest, WhatOurFetchDoesNotDoGoesToYtdlp) {
    const QString marker = media.path() + "/asked";
    const QString program = media.path() + "/yt-dlp";
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nfor a; do echo \"$a\"; done > '" + marker.toUtf8() +
                 "'\necho 'ERROR: stand-in' >&2\nexit 1\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("TAVRIX_YTDLP", program.toUtf8());
    site.addPage(DemoHlsSetPath() + "/live.m3u8", DemoLivePlaylist());
    site.addPage(DemoHlsSetPath() + "/drm.m3u8",
                 "#EXTM3U\n#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"skd://key\"\n#EXTINF:0.5,\ns0.ts\n"
                 "#EXT-X-ENDLIST\n");
    const struct {
        const char *name;
        const char *said;
        bool pair; // the picture of a pair whose sound is the set's playlist
    } cases[] = {{"live.m3u8", "the playlist is live", false},
                 {"drm.m3u8", "encrypted with SAMPLE-AES", false},
                 {"live.m3u8", "the playlist is live", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.pair ? " in a pair" : ""));
        QFile::remove(marker);
        reporter.logLines.clear();
        requestsFor.clear();
        start(c.pair ? pair(setUrl(c.name), "m3u8_native", setUrl("index.m3u8"))
                     : hls(setUrl(c.name)));
        const JobResult r = waitForEnd();
        EXPECT_EQ(r.status, JobResult::Status::Failed);
        EXPECT_TRUE(r.cause.startsWith("yt-dlp could not download format hls-300"))
            << r.cause.toStdString();
        const QString log = reporter.logLines.join('\n');
        EXPECT_TRUE(log.contains(c.pair ? "yt-dlp fetches the pair of HLS playlists: "
                                        : "yt-dlp fetches the HLS playlist: ") &&
                    log.contains(c.said))
            << reporter.logLines.join('\n').toStdString();
        EXPECT_TRUE(QFile::exists(marker));
        EXPECT_EQ(segmentRequests("s"), 0); // no segment fetched by us
    }
    qunsetenv("TAVRIX_YTDLP");
}
