// tavrix-cli on pages only yt-dlp reads: the HTML5 and HLS test pages.
#include "clifixture.h"
#include "mediacheck.h"
#include "otherpages.h"
#include "pageanalysis/ytdlpprogram.h"
#include "ytdlpfixture.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Skipped without a yt-dlp to run.
class YtdlpCliTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        QString why;
        if (FindYtdlp(&why).isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    QJsonObject json(const CliRun &r) const { return QJsonDocument::fromJson(r.out).object(); }
};

class CliYtdlpTest : public YtdlpCliTest {
protected:
    void SetUp() override {
        YtdlpCliTest::SetUp();
        if (IsSkipped())
            return;
        media = ServeYtdlpSite(server);
        ASSERT_FALSE(media.isEmpty());
    }

    QString media;
    MediaServer server;
};

// The demo site's own pages for yt-dlp, served by the CLI fixture's site.
class CliDemoSiteYtdlpTest : public YtdlpCliTest {
protected:
    void SetUp() override {
        YtdlpCliTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(site.prepareYtdlpMedia(mediaDir()));
    }
};

} // namespace

// The check names its source and the format each quality downloads; the
// download is the served file byte for byte, through our own transfer.
TEST_F(CliYtdlpTest, Html5PageChecksAndDownloadsByteForByte) {
    const QString page = server.base() + "/html5.html";
    const CliRun check = run({"check", page, "--json"});
    ASSERT_EQ(check.exitCode, 0) << check.err.constData();
    const QJsonObject c = json(check);
    EXPECT_EQ(c.value("source").toString(), "yt-dlp");
    EXPECT_EQ(c.value("title").toString(), "Test Card-Sources & Tone (1)");
    const QJsonArray q = c.value("qualities").toArray();
    ASSERT_EQ(q.size(), 3) << check.out.constData();
    EXPECT_EQ(q.at(1).toObject().value("label").toString(), "240p - MP4");
    for (const QJsonValue &entry : q)
        EXPECT_FALSE(entry.toObject().value("format").toString().isEmpty());

    const CliRun r =
        run({"download", page, "--quality", "240p - MP4", "--to", userDir(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = json(r);
    EXPECT_EQ(o.value("source").toString(), "yt-dlp");
    EXPECT_EQ(o.value("format").toString(), q.at(1).toObject().value("format").toString());
    const QString result = o.value("result").toString();
    EXPECT_EQ(result, userDir() + "/Test Card-Sources & Tone (1).MP4") << result.toStdString();
    EXPECT_EQ(fileBytes(result), fileBytes(media + "/clip240.mp4"));
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}

// HLS is fetched by yt-dlp itself, with progress in the usual status lines;
// "Audio only " MP3 320 with normalisation works on it as on any download.
TEST_F(CliYtdlpTest, HlsPageDownloadsThroughYtdlp) {
    const QString page = server.base() + "/hls.html";
    const CliRun video = run({"download", page, "--quality", "0", "--to", userDir()});
    ASSERT_EQ(video.exitCode, 0) << video.err.constData();
    const QJsonObject probe = ProbeMedia(video.outText().trimmed());
    EXPECT_EQ(FirstStream(probe, "video").value("height").toInt(), 360);
    EXPECT_FALSE(FirstStream(probe, "audio").isEmpty());
    EXPECT_TRUE(video.errText().contains("% Downloading file...")) << video.err.constData();

    const CliRun audio =
        run({"download", page, "--audio", "0", "--normalize", "--to", userDir(), "--json"});
    ASSERT_EQ(audio.exitCode, 0) << audio.err.constData();
    const QString mp3 = json(audio).value("result").toString();
    EXPECT_TRUE(mp3.endsWith(".mp3"));
    const QJsonObject sound = FirstStream(ProbeMedia(mp3), "audio");
    EXPECT_EQ(sound.value("codec_name").toString(), "mp3");
    EXPECT_EQ(sound.value("bit_rate").toString(), "320000");
    EXPECT_TRUE(audio.errText().contains("% Normalizing audio..."));
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}

// Without yt-dlp the outcome is the old one, with the cause in the log.
TEST_F(CliYtdlpTest, MissingYtdlpGivesTheOldOutcomeAndTheCause) {
    ScopedEnv missing("TAVRIX_YTDLP", "/nonexistent/yt-dlp");
    const CliRun r = run({"check", server.base() + "/html5.html", "--json"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(json(r).value("status").toString(), "failed");
    EXPECT_TRUE(r.errText().contains("tavrix-cli: failure")) << r.err.constData();
}

// A big site's answer (the stand-in's recorded JSON): every stream needs the
// Referer it names, so each download below also shows the headers were sent.
// A picture-only and a sound-only stream are fetched by our transfer and
// merged; a whole stream arrives byte for byte; "Audio only " fetches the
// sound-only stream alone.
TEST_F(CliYtdlpTest, BigSitePairsWholeStreamsAndAudioOnly) {
    ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
    ScopedEnv base("YTDLP_STANDIN_BASE", server.base().toUtf8());
    const QString page = server.base() + "/watch?v=standin0001";

    const CliRun pair =
        run({"download", page, "--quality", "1080p - MP4", "--to", userDir(), "--json"});
    ASSERT_EQ(pair.exitCode, 0) << pair.err.constData();
    EXPECT_EQ(json(pair).value("format").toString(), "137+140");
    const QJsonObject merged = ProbeMedia(json(pair).value("result").toString());
    EXPECT_FALSE(FirstStream(merged, "video").isEmpty());
    EXPECT_FALSE(FirstStream(merged, "audio").isEmpty());

    const CliRun whole =
        run({"download", page, "--quality", "360p - MP4", "--to", userDir(), "--json"});
    ASSERT_EQ(whole.exitCode, 0) << whole.err.constData();
    EXPECT_EQ(json(whole).value("format").toString(), "18");
    EXPECT_EQ(fileBytes(json(whole).value("result").toString()), fileBytes(media + "/clip360.mp4"));

    // The best sound-only stream is the WebM one, which the fixture does not serve.
    server.add("/bigsite/audio.webm", {fileBytes(media + "/clip120.webm"), "audio/webm", "referer",
                                       server.base().toUtf8() + "/watch?v=standin0001", 0});
    server.requests.clear();
    const CliRun audio = run({"download", page, "--audio", "8", "--to", userDir(), "--json"});
    ASSERT_EQ(audio.exitCode, 0) << audio.err.constData();
    EXPECT_EQ(json(audio).value("format").toString(), "251");
    EXPECT_FALSE(
        FirstStream(ProbeMedia(json(audio).value("result").toString()), "audio").isEmpty());
    EXPECT_FALSE(server.requests.join(' ').contains("video.mp4"))
        << server.requests.join(' ').constData();
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}

// The demo site's HTML5 page lists its three sources in order; the first
// quality downloads as the served file, through our own transfer. Its direct
// media address is one quality of its own.
TEST_F(CliDemoSiteYtdlpTest, Html5PageAndDirectAddress) {
    const QString page = site.baseUrl() + DemoHtml5Path();
    const CliRun check = run({"check", page, "--json"});
    ASSERT_EQ(check.exitCode, 0) << check.err.constData();
    const QJsonObject c = json(check);
    EXPECT_EQ(c.value("source").toString(), "yt-dlp");
    QStringList labels;
    for (const QJsonValue &entry : c.value("qualities").toArray()) {
        labels << entry.toObject().value("label").toString();
        EXPECT_FALSE(entry.toObject().value("format").toString().isEmpty());
    }
    EXPECT_EQ(labels, DemoHtml5Labels()) << check.out.constData();

    const CliRun r = run({"download", page, "--quality", "0", "--to", userDir(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(json(r).value("source").toString(), "yt-dlp");
    const QString result = json(r).value("result").toString();
    EXPECT_TRUE(QFileInfo(result).fileName().startsWith(DemoHtml5Title())) << result.toStdString();
    EXPECT_EQ(fileBytes(result), fileBytes(mediaDir() + "/" + DemoHtml5Clip()));

    const QString direct = site.baseUrl() + DemoSite::mediaPath("clip.mp4");
    const CliRun d = run({"download", direct, "--quality", "0", "--to", userDir(), "--json"});
    ASSERT_EQ(d.exitCode, 0) << d.err.constData();
    EXPECT_EQ(fileBytes(json(d).value("result").toString()), fileBytes(mediaDir() + "/clip.mp4"));
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();

    // Media far larger than any page is yt-dlp's at once, never fetched as a page.
    const CliRun big = run(
        {"check", site.baseUrl() + "/bytes/big.mp4?size=" + QString::number(64 << 20), "--json"});
    ASSERT_EQ(big.exitCode, 0) << big.err.constData();
    EXPECT_EQ(json(big).value("source").toString(), "yt-dlp");
    EXPECT_EQ(json(big).value("qualities").toArray().size(), 1) << big.out.constData();
}
