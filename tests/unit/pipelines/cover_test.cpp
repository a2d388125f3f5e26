#include "../media/audiometer.h"
#include "pipelinefixture.h"
#include "pipelines/coverfetch.h"
#include "pipelines/formattable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

// Best first, web addresses only, each once, at most three.
TEST(ThumbnailCandidates, BestWebAddressesFirst) {
    const struct {
        const char *json;
        QStringList expected;
    } cases[] = {
        {R"({"thumbnail": "https://i.example/max.webp",
             "thumbnails": [{"url": "https://i.example/small.jpg"},
                            {"url": "https://i.example/mid.jpg"},
                            {"url": "https://i.example/max.webp"}]})",
         {"https://i.example/max.webp", "https://i.example/mid.jpg",
          "https://i.example/small.jpg"}},
        {R"({"thumbnails": [{"url": "http://a/1"}, {"url": "http://a/2"}, {"url": "http://a/3"},
                            {"url": "http://a/4"}]})",
         {"http://a/4", "http://a/3", "http://a/2"}},
        {R"({"thumbnail": "file:///etc/passwd",
             "thumbnails": [{"url": "data:image/png;base64,AAAA"}, {"url": "ftp://h/x.jpg"},
                            {"id": "0"}, {"url": "http:///nohost"}]})",
         {}},
        {R"({"title": "no picture"})", {}},
        {"not json", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ThumbnailCandidates(c.json), c.expected);
    }
}

// A job whose pick names the page's picture: the site serves the clip and a
// 1600 x 900 poster.
class CoverTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        const QString poster = media.path() + "/poster.png";
        RunMediaTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=1600x900",
                                "-frames:v", "1", poster});
        ASSERT_TRUE(QFileInfo(poster).size() > 0);
        site.addFile("/poster.png", poster);
    }

    QString posterUrl(const QString &query = {}) const {
        return site.baseUrl() + "/poster.png" + (query.isEmpty() ? "" : "?" + query);
    }

    DownloadRequest withPictures(int row, bool normalize, const QStringList &pictures,
                                 const QString &source = {}) const {
        DownloadRequest request = audio({}, row, normalize);
        request.audio = AudioOptions{};
        QJsonArray thumbnails;
        for (const QString &url : pictures)
            thumbnails.prepend(QJsonObject{{"url", url}}); // best last, as yt-dlp lists them
        YtdlpPick pick;
        pick.infoJson =
            QJsonDocument(QJsonObject{{"uploader", "Demo Channel"}, {"thumbnails", thumbnails}})
                .toJson();
        pick.quality.container = "mp4";
        pick.quality.video.formatId = "18";
        pick.quality.video.url = (source.isEmpty() ? clipUrl() : source).toUtf8();
        pick.quality.video.protocol = "http";
        pick.quality.video.ext = "mp4";
        pick.quality.video.video = pick.quality.video.audio = true;
        request.pick = pick;
        return request;
    }

    QString run(const DownloadRequest &request) {
        start(request);
        const JobResult result = waitForEnd();
        EXPECT_EQ(result.status, JobResult::Status::Done)
            << result.cause.toStdString() << "\n"
            << reporter.logLines.join("\n").toStdString();
        EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
        return result.path;
    }
};

// Every container that takes a cover gets the poster scaled to 1200 px wide,
// beside its title and artist: MP3 encoded by lame (normalised), FLAC and OGG
// by ffmpeg, and the kept AAC and Opus sound as M4A and OPUS.
TEST_F(CoverTest, EachTaggedContainerCarriesTheScaledCover) {
    MakeClip(media.path() + "/opus.webm", "sine=f=330:d=2", {"-c:a", "libopus", "-ar", "48000"});
    site.addFile("/opus.webm", media.path() + "/opus.webm");
    const struct {
        int row;
        bool normalize;
        const char *source;
        const char *file;
    } cases[] = {
        {0, true, "/clip.mp4", "Clip.mp3"},
        {8, false, "/clip.mp4", "Clip.flac"},
        {9, false, "/clip.mp4", "Clip.ogg"},
        {kOriginalAudioRow, false, "/clip.mp4", "Clip.m4a"},
        {kOriginalAudioRow, false, "/opus.webm", "Clip.opus"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString result =
            run(withPictures(c.row, c.normalize, {posterUrl()}, site.baseUrl() + c.source));
        EXPECT_EQ(result, user.path() + "/" + c.file);
        EXPECT_EQ(AttachedPicture(result), QSize(1200, 675));
        EXPECT_EQ(ProbeTag(result, "title"), "Clip");
        EXPECT_EQ(ProbeTag(result, "artist"), "Demo Channel");
        EXPECT_EQ(reporter.logLines.filter("Cover art embedded").size(), 1);
        reporter.logLines.clear();
    }
}

// A picture that cannot be had gives way to the next; when none is left
// the sound still arrives, without a cover, and the log says why.
TEST_F(CoverTest, APictureThatCannotBeHadIsLeftOut) {
    const struct {
        QStringList pictures; // best first
        bool covered;
        const char *logged;
    } cases[] = {
        {{posterUrl("status=404"), posterUrl()}, true, "not fetched"},
        {{site.baseUrl() + "/bytes?size=2000"}, false, "is not a JPEG, PNG, WebP or GIF picture"},
        {{site.baseUrl() + "/bytes/big.png?size=20000000"}, false, "larger than 16 MiB"},
        {{posterUrl("status=404")},
         false,
         "Cover art left out: no picture of the page could be had"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.logged);
        QFile::remove(user.path() + "/Clip.mp3");
        reporter.logLines.clear();
        const QString result = run(withPictures(2, false, c.pictures));
        EXPECT_EQ(FirstStream(ProbeMedia(result), "audio").value("codec_name").toString(), "mp3");
        EXPECT_EQ(AttachedPicture(result).isEmpty(), !c.covered);
        EXPECT_FALSE(reporter.logLines.filter(c.logged).isEmpty())
            << reporter.logLines.join("\n").toStdString();
    }
}

// A picture that never comes holds the result back only until Cancel: the
// complete sound then arrives without it, and nothing is left behind.
TEST_F(CoverTest, CancelWhileThePictureStallsDeliversTheSound) {
    start(withPictures(2, false, {posterUrl("stall=1")}));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [this] {
        if (!reporter.logLines.filter("----------->Success !").isEmpty())
            job->cancel();
    });
    poll.start(20);
    const JobResult result = waitForEnd();
    ASSERT_EQ(result.status, JobResult::Status::Done) << result.cause.toStdString();
    EXPECT_TRUE(AttachedPicture(result.path).isEmpty());
    EXPECT_EQ(ProbeTag(result.path, "title"), "Clip");
    EXPECT_FALSE(reporter.logLines.filter("Cover art left out: cancelled").isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
}

// With tags off there is no cover either, and the picture is not even fetched.
TEST_F(CoverTest, TagsOffFetchNoPicture) {
    DownloadRequest request = withPictures(2, false, {posterUrl()});
    request.audio.tags = false;
    int asked = 0;
    QObject::connect(&site, &DemoSite::requestReceived,
                     [&](const QByteArray &, const QByteArray &target) {
                         asked += target.startsWith("/poster.png");
                     });
    const QString result = run(request);
    EXPECT_TRUE(AttachedPicture(result).isEmpty());
    EXPECT_EQ(asked, 0);
}
