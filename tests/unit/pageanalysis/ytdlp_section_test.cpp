// A section of a format yt-dlp fetches itself: yt-dlp is told
// --download-sections and hands over only that part.
#include "mediacheck.h"
#include "pageanalysis/ytdlpformats.h"
#include "pageanalysis/ytdlpprogram.h"
#include "ytdlpfixture.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Real yt-dlp on a page of a four-second clip with a key frame every half
// second: 1-3 gives two seconds (to the key frame before the start), the
// command says so; a section to the end runs to it.
TEST(YtdlpSectionTest, YtdlpFetchesOnlyTheSection) {
    QString why;
    if (FindYtdlp(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir dir;
    const QString clip = dir.filePath("long.mp4");
    ASSERT_TRUE(RunProgram("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                      "testsrc=size=160x120:rate=24:duration=4", "-f", "lavfi",
                                      "-i", "sine=duration=4", "-c:v", "libx264", "-g", "12",
                                      "-c:a", "aac", "-shortest", clip}));
    MediaServer server;
    ASSERT_TRUE(server.listen());
    ASSERT_TRUE(server.addFile("/long.mp4", clip));
    server.add("/long.html", {"<html><head><title>Long</title></head><body><video controls>"
                              "<source src=\"/long.mp4\" type=\"video/mp4\"></video></body></html>",
                              "text/html",
                              {},
                              {},
                              0});
    YtdlpExtract extract;
    const YtdlpExtractResult found = RunExtract(extract, server.base() + "/long.html");
    ASSERT_EQ(found.status, JobResult::Status::Done) << found.cause.toStdString();
    const YtdlpMedia media = ReadYtdlpMedia(found.info);
    ASSERT_FALSE(media.qualities.isEmpty());

    const struct {
        Section section;
        const char *argument;
        double length;
    } cases[] = {{{1, 3}, "*1.000-3.000", 2.0}, {{2.5, -1}, "*2.500-360000.000", 1.5}};
    for (const auto &c : cases) {
        QTemporaryDir folder;
        YtdlpDownload::Request request{
            found.json, media.qualities.first().video.formatId, {}, "mp4", folder.path(), "vou", {},
            c.section};
        YtdlpDownload job;
        QStringList log;
        QObject::connect(&job, &YtdlpDownload::logLine, [&](const QString &l) { log << l; });
        const YtdlpDownloadResult r = RunDownload(job, request);
        ASSERT_EQ(r.status, JobResult::Status::Done)
            << r.cause.toStdString() << log.join('\n').toStdString();
        ASSERT_FALSE(log.isEmpty());
        EXPECT_TRUE(log.first().contains(QString("--download-sections ") + c.argument))
            << log.first().toStdString();
        const double length =
            ProbeMedia(r.path).value("format").toObject().value("duration").toString().toDouble();
        EXPECT_NEAR(length, c.length, 0.55) << c.argument;
    }
}
