#include "pipelinefixture.h"

#include <QFile>
#include <QTest>

// A picture-only and a sound-only stream of a quality found by yt-dlp
// (defined beside the pair's own test).
YtdlpPick PairPick(const QString &videoUrl, const QString &audioUrl, qint64 audioSize);

// A queued item keeps its download in a folder of its own between attempts:
// a job dropped midway leaves the part for the next one, a job whose
// conversion failed leaves the complete download, and only a job that is
// done removes them.
TEST_F(PipelineTest, AKeptDownloadOutlivesTheJobsThatDidNotFinish) {
    QTemporaryDir partials;
    const auto kept = [&] { return QDir(partials.path()).entryList(QDir::Files | QDir::Hidden); };
    int clipRequests = 0;
    QObject::connect(&site, &DemoSite::requestReceived,
                     [&](const QByteArray &, const QByteArray &target) {
                         clipRequests += target.startsWith("/clip.mp4");
                     });
    const qint64 clipSize = QFileInfo(media.path() + "/clip.mp4").size();

    // Dropped while it downloads (the window closed, the process ends).
    DownloadRequest slow = audio(clipUrl("rate=40000"), -1, false);
    slow.partialFolder = partials.path();
    start(slow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reporter.pos >= 20; }, 30000));
    job.reset();
    EXPECT_EQ(kept(), (QStringList{"download.MP4.part", "download.MP4.record"}));

    // The next attempt, at another address of the same file, continues; its
    // conversion fails (ffmpeg refuses an output without an extension).
    DownloadRequest failing = audio(clipUrl(), -1, false);
    failing.partialFolder = partials.path();
    start(failing);
    JobResult result = waitForEnd();
    EXPECT_EQ(result.kind, CauseKind::Conversion) << result.cause.toStdString();
    EXPECT_TRUE(reporter.logLines.filter("kept from an earlier attempt").size() == 1)
        << reporter.logLines.join('\n').toStdString();
    EXPECT_EQ(kept(), (QStringList{"download.MP4", "download.MP4.record"}));
    EXPECT_EQ(QFileInfo(partials.path() + "/download.MP4").size(), clipSize);

    // The complete download is not fetched again.
    const int requestsBefore = clipRequests;
    reporter.logLines.clear();
    DownloadRequest done = video(clipUrl(), 0);
    done.partialFolder = partials.path();
    start(done);
    result = waitForEnd();
    ASSERT_EQ(result.status, JobResult::Status::Done) << result.cause.toStdString();
    EXPECT_EQ(clipRequests, requestsBefore);
    EXPECT_FALSE(reporter.logLines.filter("not fetched again").isEmpty());
    QFile served(media.path() + "/clip.mp4");
    QFile arrived(result.path);
    ASSERT_TRUE(served.open(QIODevice::ReadOnly) && arrived.open(QIODevice::ReadOnly));
    EXPECT_TRUE(served.readAll() == arrived.readAll());
    EXPECT_TRUE(kept().isEmpty()) << kept().join(",").toStdString();
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
}

// A pair's two downloads are kept until their merge is done: a merge that
// fails leaves both, and the next attempt merges them again without a request.
TEST_F(PipelineTest, APairsKeptPartsAreMergedAgainWithoutARequest) {
    QTemporaryDir partials;
    const auto kept = [&] { return QDir(partials.path()).entryList(QDir::Files | QDir::Hidden); };
    int requests = 0;
    QObject::connect(&site, &DemoSite::requestReceived,
                     [&](const QByteArray &, const QByteArray &) { ++requests; });
    DownloadRequest request = video({}, 0);
    // The sound is not media: ffmpeg cannot merge it.
    request.pick = PairPick(clipUrl(), site.baseUrl() + "/bytes?size=1000", 1000);
    request.partialFolder = partials.path();
    const QStringList parts{"download.MP4.audio", "download.MP4.audio.record", "download.MP4.video",
                            "download.MP4.video.record"};
    for (const int attempt : {1, 2}) {
        SCOPED_TRACE(attempt);
        requests = 0;
        start(request);
        const JobResult result = waitForEnd();
        EXPECT_EQ(result.status, JobResult::Status::Failed);
        EXPECT_TRUE(result.cause.contains("could not merge")) << result.cause.toStdString();
        EXPECT_EQ(kept(), parts);
        EXPECT_EQ(requests, attempt == 1 ? 2 : 0);
    }
}
