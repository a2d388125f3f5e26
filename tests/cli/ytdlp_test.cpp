// tavrix-cli on pages only yt-dlp reads: the HTML5 and HLS test pages.
#include "clifixture.h"
#include "mediacheck.h"
#include "otherpages.h"
#include "pageanalysis/ytdlpprogram.h"
#include "ytdlpfixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <csignal>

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

// HLS that yt-dlp finds is fetched by our own segment fetch, with progress in
// the usual status lines;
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
    EXPECT_EQ(json(big).value("source").toString(), "direct media");
    EXPECT_EQ(json(big).value("qualities").toArray().size(), 1) << big.out.constData();
}

// Addresses of media themselves go to our transfer without yt-dlp: a queue of
// them runs where no yt-dlp is found, each file byte for byte, named by its stem.
TEST_F(CliDemoSiteYtdlpTest, DirectMediaAddressesNeedNoYtdlp) {
    ScopedEnv missing("TAVRIX_YTDLP", "/nonexistent/yt-dlp");
    const QStringList clips{"clip.mp4", "clip.webm", "clip.3gp"};
    QStringList addresses{"download"};
    for (const QString &clip : clips)
        addresses << site.baseUrl() + DemoSite::mediaPath(clip);
    const CliRun r = run(addresses + QStringList{"--to", userDir(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    QList<QByteArray> got, served;
    for (const QByteArray &line : r.out.trimmed().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        EXPECT_EQ(o.value("title").toString(), "clip");
        got << fileBytes(o.value("result").toString());
    }
    for (const QString &clip : clips)
        served << fileBytes(mediaDir() + "/" + clip);
    std::sort(got.begin(), got.end());
    std::sort(served.begin(), served.end());
    EXPECT_TRUE(got == served);
    EXPECT_FALSE(r.errText().contains("yt-dlp not found")) << r.err.constData();
}

// An og:video page: yt-dlp answers with one address and no formats list; it
// is one quality, downloaded byte for byte.
TEST_F(CliYtdlpTest, OgVideoPageIsItsOneAddress) {
    const QString page = server.base() + "/og.html";
    const CliRun r = run({"download", page, "--to", userDir(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(json(r).value("qualities").toArray().size(), 1) << r.out.constData();
    EXPECT_EQ(fileBytes(json(r).value("result").toString()), fileBytes(media + "/clip240.mp4"));
}

// Sound tracks named in other scripts pair with the picture-only variant;
// the id yt-dlp's -f would misread is fetched all the same.
TEST_F(CliYtdlpTest, HlsTracksNamedInAnyScript) {
    const QString page = server.base() + "/tracks.html";
    const CliRun r = run({"download", page, "--to", userDir(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = json(r);
    EXPECT_EQ(o.value("qualities").toArray().at(0).toObject().value("label").toString(),
              "360p - MP4");
    EXPECT_EQ(o.value("format").toString(), QString::fromUtf8("hls-800+hls-aud-日本語__TV_!"));
    const QJsonObject probe = ProbeMedia(o.value("result").toString());
    EXPECT_EQ(FirstStream(probe, "video").value("height").toInt(), 360);
    EXPECT_EQ(FirstStream(probe, "audio").value("codec_name").toString(), "aac");
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}

// A page of two players, the HLS one first: the check names both videos; the
// first (--entry 0) downloads from its own JSON (through yt-dlp), --entry 1
// the second. Without --entry, both are queued (queue_test).
TEST_F(CliYtdlpTest, PageOfTwoVideosListsBothAndDownloadsTheChosenOne) {
    const QString page = server.base() + "/two.html";
    const CliRun check = run({"check", page, "--json"});
    ASSERT_EQ(check.exitCode, 0) << check.err.constData();
    const QJsonArray videos = json(check).value("videos").toArray();
    ASSERT_EQ(videos.size(), 2) << check.out.constData();
    EXPECT_EQ(videos.at(0).toObject().value("title").toString(), "Two Cards (1)");
    EXPECT_EQ(videos.at(1).toObject().value("title").toString(), "Two Cards (2)");
    EXPECT_EQ(json(check).value("entry").toInt(), 0);

    const CliRun first = run({"download", page, "--entry", "0", "--to", userDir(), "--json"});
    ASSERT_EQ(first.exitCode, 0) << first.err.constData();
    const QJsonObject probe = ProbeMedia(json(first).value("result").toString());
    EXPECT_EQ(FirstStream(probe, "video").value("height").toInt(), 360);
    EXPECT_FALSE(FirstStream(probe, "audio").isEmpty());

    const CliRun second = run({"download", page, "--entry", "1", "--to", userDir(), "--json"});
    ASSERT_EQ(second.exitCode, 0) << second.err.constData();
    EXPECT_EQ(json(second).value("entry").toInt(), 1);
    EXPECT_EQ(fileBytes(json(second).value("result").toString()),
              fileBytes(media + "/clip240.mp4"));
}

// H.264 picture whose site offers only Opus sound: our transfer fetches both
// and ffmpeg merges them into Matroska.
TEST_F(CliYtdlpTest, H264WithOpusIsMergedIntoMkv) {
    ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
    ScopedEnv base("YTDLP_STANDIN_BASE", server.base().toUtf8());
    ScopedEnv file("YTDLP_STANDIN_JSON", "h264opus.json");
    const CliRun r =
        run({"download", server.base() + "/watch?v=opus0001", "--to", userDir(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QString result = json(r).value("result").toString();
    EXPECT_TRUE(result.endsWith(".MKV")) << result.toStdString();
    const QJsonObject probe = ProbeMedia(result);
    EXPECT_EQ(FirstStream(probe, "video").value("codec_name").toString(), "h264");
    EXPECT_EQ(FirstStream(probe, "audio").value("codec_name").toString(), "opus");
}

// An answer whose formats, of every protocol, name local files: the check
// lists none and names why, no download starts, and no local file becomes
// the result.
TEST_F(CliYtdlpTest, FormatsOfLocalFilesAreRefused) {
    QTemporaryDir canaries;
    for (const char *name : {"canary.mp4", "canary.m4a", "canary.m3u8", "master.m3u8"})
        ASSERT_TRUE(QFile::copy(media + "/clip240.mp4", canaries.filePath(name)));
    const QString args = home.path() + "/args";
    ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
    ScopedEnv base("YTDLP_STANDIN_BASE", ("file://" + canaries.path()).toUtf8());
    ScopedEnv file("YTDLP_STANDIN_JSON", "localfiles.json");
    ScopedEnv record("YTDLP_STANDIN_ARGS", args.toUtf8());
    for (const QStringList &kind : {QStringList{}, QStringList{"--audio", "2"}}) {
        const CliRun r = run(QStringList{"download", server.base() + "/watch?v=local0001", "--to",
                                         userDir(), "--json"} +
                             kind);
        EXPECT_EQ(r.exitCode, 1) << r.err.constData();
        EXPECT_EQ(json(r).value("error").toString(),
                  "yt-dlp found no format Tavrix can download on this page: the format's "
                  "address is not http or https");
        EXPECT_FALSE(fileBytes(args).contains("--load-info-json")); // the last yt-dlp checked
        EXPECT_TRUE(userFiles().isEmpty()) << userFiles().join(' ').toStdString();
        EXPECT_TRUE(strayProcesses().isEmpty());
    }

    // A page of videos whose own addresses are local files: none is read.
    ScopedEnv players("YTDLP_STANDIN_MODE", "players");
    const CliRun r = run({"check", server.base() + "/players", "--json"});
    EXPECT_EQ(r.exitCode, 1) << r.err.constData();
    EXPECT_EQ(json(r).value("error").toString(), "the page's address is not http or https");
    EXPECT_FALSE(fileBytes(args).contains("file:")) << fileBytes(args).constData();
}

// When yt-dlp fails, the cause the user reads is yt-dlp's, not the page test's.
TEST_F(CliYtdlpTest, YtdlpsCauseReachesTheUser) {
    server.add("/plain.html",
               {"<html>" + QByteArray(200, 'x') + "</html>", "text/html", {}, {}, 0});
    ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
    const struct {
        const char *mode;
        const char *cause;
    } cases[] = {
        {"error", "ERROR: This video is unavailable"},
        {"garbage", "yt-dlp printed something that is not JSON (illegal value)"},
        {"flood", "yt-dlp printed more than 32 MiB"},
    };
    for (const auto &c : cases) {
        ScopedEnv mode("YTDLP_STANDIN_MODE", c.mode);
        const CliRun r = run({"check", server.base() + "/plain.html", "--json"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(json(r).value("error").toString(), c.cause) << r.out.constData();
        EXPECT_FALSE(r.errText().contains("no watch link of the site)\n")) << r.err.constData();
    }
}

// The user's cookies reach every yt-dlp call, from the command line or from
// ytdlp.cfg; yt-dlp's own configuration never does.
TEST_F(CliYtdlpTest, CookieOptionsReachYtdlp) {
    const QString args = home.path() + "/args";
    ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
    ScopedEnv base("YTDLP_STANDIN_BASE", server.base().toUtf8());
    ScopedEnv record("YTDLP_STANDIN_ARGS", args.toUtf8());
    const QString page = server.base() + "/watch?v=standin0001";
    const QString cookies = home.path() + "/cookies.txt";
    QFile(cookies).open(QIODevice::WriteOnly);
    const auto argsSeen = [&] {
        QFile f(args);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    };

    ASSERT_EQ(run({"check", page, "--cookies", cookies}).exitCode, 0);
    QStringList seen = argsSeen();
    EXPECT_EQ(seen.value(0), "--ignore-config");
    EXPECT_EQ(seen.mid(seen.indexOf("--cookies"), 2), QStringList({"--cookies", cookies}));

    QDir().mkpath(configDir());
    QFile cfg(configDir() + "/ytdlp.cfg");
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("# for yt-dlp\n--cookies-from-browser firefox:default\n--print title\n"
              "--enable-file-urls\n");
    cfg.close();
    const CliRun r = run({"check", page});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    seen = argsSeen();
    EXPECT_EQ(seen.mid(seen.indexOf("--cookies-from-browser"), 2),
              QStringList({"--cookies-from-browser", "firefox:default"}));
    EXPECT_FALSE(seen.contains("--print"));
    EXPECT_FALSE(seen.contains("--enable-file-urls"));

    EXPECT_EQ(run({"check", page, "--cookies", home.path() + "/missing.txt"}).exitCode, 2);
}

// An HLS address that has expired (403) is read again once; the download
// goes on from the fresh one.
TEST_F(CliYtdlpTest, ExpiredHlsIsReadAgain) {
    server.add("/first/v240/index.m3u8",
               {"#EXTM3U\n", "application/vnd.apple.mpegurl", "x-never-sent", "x", 0});
    QDirIterator it(media + "/hls/v240", QDir::Files);
    while (it.hasNext()) {
        const QString file = it.next();
        ASSERT_TRUE(server.addFile("/again/v240/" + QFileInfo(file).fileName(), file));
    }
    ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
    ScopedEnv base("YTDLP_STANDIN_BASE", server.base().toUtf8());
    ScopedEnv file("YTDLP_STANDIN_JSON", "expiredhls.json");
    ScopedEnv state("YTDLP_STANDIN_STATE", (home.path() + "/answers").toUtf8());
    const CliRun r =
        run({"download", server.base() + "/watch?v=expired0001", "--to", userDir(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(FirstStream(ProbeMedia(json(r).value("result").toString()), "video")
                  .value("height")
                  .toInt(),
              240);
    QFile answers(home.path() + "/answers");
    ASSERT_TRUE(answers.open(QIODevice::ReadOnly));
    EXPECT_EQ(answers.readAll().count('\n'), 2); // the check's, and one more
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}

// A page of twenty players is listed at once (the stand-in would take
// minutes to read each player); the first player's own address is then read.
TEST_F(CliYtdlpTest, ManyPlayersAreListedWithoutReadingEach) {
    ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
    ScopedEnv base("YTDLP_STANDIN_BASE", server.base().toUtf8());
    ScopedEnv mode("YTDLP_STANDIN_MODE", "players");
    const CliRun r = run({"check", server.base() + "/players.html", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonArray videos = json(r).value("videos").toArray();
    ASSERT_EQ(videos.size(), 20);
    EXPECT_EQ(videos.at(19).toObject().value("title").toString(), "Player 20");
    EXPECT_EQ(json(r).value("title").toString(), "Stand-in-100% Big Site  Test");
    EXPECT_FALSE(json(r).value("qualities").toArray().isEmpty());
}

// A yt-dlp that never answers: Ctrl-C ends the check at once, and neither
// yt-dlp nor the child it started is left running.
TEST_F(CliYtdlpTest, AnInterruptEndsAHangingYtdlpAndItsChild) {
    server.add("/plain.html",
               {"<html>" + QByteArray(200, 'x') + "</html>", "text/html", {}, {}, 0});
    const QString pidFile = home.path() + "/ytdlp-child";
    ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
    ScopedEnv mode("YTDLP_STANDIN_MODE", "hang");
    ScopedEnv pid("YTDLP_STANDIN_PID", pidFile.toUtf8());
    // Polled from the event loop: the page is served by this process.
    QTimer poll;
    Options options;
    options.trigger = "STATUS : Checking URL...";
    options.onTrigger = [&](QProcess &p) {
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QFileInfo(pidFile).size() > 0) {
                poll.stop();
                ::kill(pid_t(p.processId()), SIGINT);
            }
        });
        poll.start(20);
    };
    const CliRun r = run({"check", server.base() + "/plain.html", "--json"}, options);
    EXPECT_EQ(r.exitCode, 130) << r.err.constData();
    EXPECT_TRUE(r.outText().contains("\"status\":\"interrupted\"")) << r.out.constData();
    const pid_t child = pid_t(fileBytes(pidFile).trimmed().toInt());
    ASSERT_GT(child, 0);
    EXPECT_TRUE(EndsSoon(child));
}

// "Audio only " from the HTML5 page: the MP3 arrives normalised and tagged,
// with the page's poster as its cover, scaled to 1200 px.
TEST_F(CliDemoSiteYtdlpTest, Html5AudioCarriesThePosterAsCover) {
    const CliRun r = run({"download", site.baseUrl() + DemoHtml5Path(), "--quality", "0", "--audio",
                          "0", "--normalize", "--to", userDir(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QString result = json(r).value("result").toString();
    EXPECT_TRUE(result.endsWith(".mp3")) << result.toStdString();
    EXPECT_EQ(AttachedPicture(result), QSize(1200, 675));
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}
