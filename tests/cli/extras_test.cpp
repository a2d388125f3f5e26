// tavrix-cli and what a video carries beside picture and sound: subtitles,
// automatic captions and chapters.
#include "clifixture.h"
#include "extrapages.h"
#include "mediacheck.h"
#include "pageanalysis/ytdlpprogram.h"
#include "ytdlpfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// The stand-in's big-site answer with subtitles and chapters, on a server
// of the yt-dlp tests' media; skipped without a yt-dlp to run.
class CliExtrasTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        QString why;
        if (FindYtdlp(&why).isEmpty())
            GTEST_SKIP() << why.toStdString();
        media = ServeYtdlpSite(server);
        ASSERT_FALSE(media.isEmpty());
    }
    QJsonObject json(const CliRun &r) const { return QJsonDocument::fromJson(r.out).object(); }
    QString page() const { return server.base() + "/watch?v=extras0001"; }

    QString media;
    MediaServer server;
};

} // namespace

// check lists the languages, with the chapters, in its JSON; a classic watch page carries none.
TEST_F(CliExtrasTest, CheckListsSubtitlesCaptionsAndChapters) {
    ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
    ScopedEnv base("YTDLP_STANDIN_BASE", server.base().toUtf8());
    ScopedEnv file("YTDLP_STANDIN_JSON", "extras.json");
    const CliRun r = run({"check", page(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = json(r);
    const QJsonArray subtitles = o.value("subtitles").toArray();
    ASSERT_EQ(subtitles.size(), 2) << r.out.constData();
    EXPECT_EQ(subtitles.at(1).toObject(), QJsonObject({{"language", "en"},
                                                       {"name", "English"},
                                                       {"formats", QJsonArray{"json3", "vtt"}}}));
    EXPECT_EQ(o.value("captions").toArray().size(), 2);
    const QJsonArray chapters = o.value("chapters").toArray();
    ASSERT_EQ(chapters.size(), 3);
    EXPECT_EQ(chapters.at(2).toObject(),
              QJsonObject({{"start", 2}, {"end", 3}, {"title", "Close"}}));

    const CliRun classic = run({"check", watchUrl(), "--json"});
    ASSERT_EQ(classic.exitCode, 0) << classic.err.constData();
    EXPECT_EQ(json(classic).value("subtitles"), QJsonArray{});
    EXPECT_EQ(json(classic).value("chapters"), QJsonArray{});
}

namespace {

// The demo site's subtitle page, read by the real yt-dlp.
class CliSubtitlesTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        QString why;
        if (FindYtdlp(&why).isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(site.prepareExtrasMedia(mediaDir()));
    }
    QString page() const { return site.baseUrl() + DemoSubtitlesPath(); }
    QJsonObject json(const CliRun &r) const { return QJsonDocument::fromJson(r.out).object(); }
    // The language tags of the file's subtitle streams, in order.
    static QStringList subtitleLanguages(const QString &path) {
        QStringList languages;
        for (const QJsonValue &stream : ProbeMedia(path).value("streams").toArray())
            if (stream.toObject().value("codec_type").toString() == "subtitle")
                languages
                    << stream.toObject().value("tags").toObject().value("language").toString();
        return languages;
    }
};

} // namespace

// MP4 and MKV results hold the chosen languages as subtitle tracks with
// their language tags; the video streams are those of the source.
TEST_F(CliSubtitlesTest, EmbeddedInMp4AndMkv) {
    const struct {
        const char *quality;
        const char *suffix;
    } cases[] = {{"240p - MP4", ".MP4"}, {"240p - MKV", ".MKV"}};
    for (const auto &c : cases) {
        const CliRun r = run({"download", page(), "--quality", c.quality, "--subs", "en,de", "--to",
                              userDir(), "--json"});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        const QString result = json(r).value("result").toString();
        EXPECT_TRUE(result.endsWith(c.suffix)) << result.toStdString();
        EXPECT_EQ(subtitleLanguages(result), QStringList({"eng", "ger"})) << c.quality;
        EXPECT_EQ(FirstStream(ProbeMedia(result), "video").value("codec_name").toString(), "h264");
        EXPECT_EQ(userFiles().size(), 1) << userFiles().join(' ').toStdString();
        EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
        QFile::remove(result);
    }
}

// A result that holds no subtitles (AVI) gets them beside as Title.LANG.srt;
// --subs-only writes only the files.
TEST_F(CliSubtitlesTest, BesideAviAndSubtitlesOnly) {
    const QString name = "Tavrix Demo Subtitles and Chapters (1)";
    const QString stem = userDir() + "/" + name;
    CliRun r =
        run({"download", page(), "--video", "1", "--subs", "all", "--to", userDir(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    QStringList files = userFiles();
    files.sort();
    EXPECT_EQ(files, QStringList({name + ".avi", name + ".de.srt", name + ".en.srt"}));
    EXPECT_TRUE(fileBytes(stem + ".de.srt").contains("00:00:00,000 --> 00:00:02,000\nEin Testbild"))
        << fileBytes(stem + ".de.srt").constData();
    for (const QString &file : files)
        QFile::remove(userDir() + "/" + file);

    r = run({"download", page(), "--subs", "de", "--subs-only", "--to", userDir(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(json(r).value("result").toString().toStdString(), (stem + ".de.srt").toStdString());
    EXPECT_EQ(userFiles(), QStringList({name + ".de.srt"}));
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
    QFile::remove(stem + ".de.srt");

    // A section moves the cues to its start.
    r = run({"download", page(), "--subs", "de", "--subs-only", "--section", "1-end", "--to",
             userDir(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QString part = json(r).value("result").toString();
    EXPECT_TRUE(fileBytes(part).startsWith("1\n00:00:00,000 --> 00:00:01,000\nEin Testbild"))
        << fileBytes(part).constData();
}

// A subtitle that answers 404 is left out with its cause in the output; the
// video and the other language arrive. A language the page does not offer
// is named too.
TEST_F(CliSubtitlesTest, MissingSubtitleLeavesTheVideoDelivered) {
    QByteArray html = DemoSubtitlesPage();
    html.replace("/media/subs/de.vtt", "/media/subs/gone.vtt");
    site.addPage("/subtitles-gone", html);
    const CliRun r = run({"download", site.baseUrl() + "/subtitles-gone", "--subs", "en,de,fr",
                          "--to", userDir(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QString result = json(r).value("result").toString();
    EXPECT_EQ(subtitleLanguages(result), QStringList({"eng"}));
    EXPECT_TRUE(r.errText().contains("Subtitles in de left out: " + site.baseUrl() +
                                     "/media/subs/gone.vtt"))
        << r.err.constData();
    EXPECT_TRUE(r.errText().contains("404")) << r.err.constData();
    EXPECT_TRUE(r.errText().contains("Subtitles in fr left out: the page offers none"));
}

// The options' usage errors.
TEST_F(CliTest, SubtitleOptionsAreChecked) {
    const struct {
        QStringList args;
        const char *error;
    } cases[] = {
        {{"--subs", "en;rm"}, "--subs takes language codes, as in en,de, or all"},
        {{"--subs", "all,en"}, "--subs takes language codes, as in en,de, or all"},
        {{"--auto-subs"}, "--auto-subs, --subs-beside and --subs-only need --subs LANGS"},
    };
    for (const auto &c : cases) {
        const CliRun r = run(QStringList{"download", watchUrl()} + c.args);
        EXPECT_EQ(r.exitCode, 2) << c.error;
        EXPECT_TRUE(r.errText().contains(c.error)) << r.err.constData();
    }
    EXPECT_EQ(run({"check", watchUrl(), "--subs", "en"}).exitCode, 2);
}

// The clip's own chapters reach every result that can hold them; an AVI
// holds none and the log says so.
TEST_F(CliSubtitlesTest, OwnChaptersReachEveryResult) {
    const struct {
        QStringList args;
        const char *suffix;
        int chapters;
    } cases[] = {
        {{"--quality", "240p - MP4"}, ".MP4", 3},
        {{"--quality", "240p - MKV"}, ".MKV", 3},
        {{"--audio", "0", "--normalize"}, ".mp3", 3},
        {{"--audio", "8"}, ".flac", 3},
        {{"--video", "1"}, ".avi", 0},
    };
    for (const auto &c : cases) {
        const CliRun r = run(QStringList{"download", page(), "--to", userDir(), "--json"} + c.args);
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        const QString result = json(r).value("result").toString();
        EXPECT_TRUE(result.endsWith(c.suffix)) << result.toStdString();
        const QJsonArray chapters = ProbeMedia(result).value("chapters").toArray();
        ASSERT_EQ(chapters.size(), c.chapters) << c.suffix;
        if (c.chapters)
            EXPECT_EQ(chapters.at(1).toObject().value("tags").toObject().value("title").toString(),
                      "Tone & Picture")
                << c.suffix;
        QFile::remove(result);
    }
}

// The page's chapters (yt-dlp's) go into the result in place of none.
TEST_F(CliExtrasTest, PageChaptersAreEmbedded) {
    ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
    ScopedEnv base("YTDLP_STANDIN_BASE", server.base().toUtf8());
    ScopedEnv file("YTDLP_STANDIN_JSON", "extras.json");
    const CliRun r = run({"download", page(), "--to", userDir(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonArray chapters =
        ProbeMedia(json(r).value("result").toString()).value("chapters").toArray();
    ASSERT_EQ(chapters.size(), 3);
    EXPECT_EQ(chapters.at(1).toObject().value("tags").toObject().value("title").toString(),
              "Middle / Part");
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}

// --split-chapters on a sound row: one file per chapter in a folder named
// after the title, tagged with album and track n/N, whose lengths add up
// to the whole file's within 10 ms.
TEST_F(CliSubtitlesTest, SplitChaptersOfTheSound) {
    const CliRun whole = run({"download", page(), "--audio", "8", "--to", userDir(), "--json"});
    ASSERT_EQ(whole.exitCode, 0) << whole.err.constData();
    const QString wholePath = json(whole).value("result").toString();
    const double length =
        ProbeMedia(wholePath).value("format").toObject().value("duration").toString().toDouble();
    ASSERT_GT(length, 5.9);
    QFile::remove(wholePath);

    const CliRun r =
        run({"download", page(), "--audio", "8", "--split-chapters", "--to", userDir(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QString folder = json(r).value("result").toString();
    EXPECT_EQ(folder, userDir() + "/Tavrix Demo Subtitles and Chapters (1)");
    QStringList pieces = QDir(folder).entryList(QDir::Files);
    pieces.sort();
    ASSERT_EQ(pieces,
              QStringList({"01 - Picture.flac", "02 - Tone & Picture.flac", "03 - End.flac"}));
    double sum = 0;
    for (int i = 0; i < pieces.size(); ++i) {
        const QJsonObject format = ProbeMedia(folder + "/" + pieces[i]).value("format").toObject();
        sum += format.value("duration").toString().toDouble();
        const QJsonObject tags = format.value("tags").toObject();
        EXPECT_EQ(tags.value("ALBUM").toString(), "Tavrix Demo Subtitles and Chapters (1)");
        EXPECT_EQ(tags.value("track").toString(), QString("%1/3").arg(i + 1))
            << QJsonDocument(tags).toJson().constData();
    }
    EXPECT_NEAR(sum, length, 0.010);
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}

namespace {

// The hashes of a file's video packets as stored, in order.
QStringList VideoPackets(const QString &path) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-nostdin", "-i", path, "-map", "0:v:0", "-c", "copy",
                            "-f", "framemd5", "-"});
    ffmpeg.waitForFinished(60000);
    QStringList hashes;
    for (const QByteArray &line : ffmpeg.readAllStandardOutput().split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            hashes << QString::fromLatin1(line.split(',').last().trimmed());
    return hashes;
}

} // namespace

// --split-chapters on a converting video row cuts each piece at its chapter
// to the frame (the rows' encoders put key frames where they like, not on
// the chapters), encoded again as the row encodes; "Without Convert" keeps
// the key-frame cut, each piece's packets those of the download.
TEST_F(CliSubtitlesTest, SplitChaptersOfTheVideo) {
    const QString source = mediaDir() + "/chapters.mp4";
    const QJsonObject probe = ProbeMedia(source);
    QList<double> lengths;
    for (const QJsonValue &chapter : probe.value("chapters").toArray())
        lengths << chapter.toObject().value("end_time").toString().toDouble() -
                       chapter.toObject().value("start_time").toString().toDouble();
    ASSERT_EQ(lengths.size(), 3);
    const double whole = probe.value("format").toObject().value("duration").toString().toDouble();
    const QStringList sourcePackets = VideoPackets(source);
    ASSERT_FALSE(sourcePackets.isEmpty());

    const struct {
        QStringList args;
        const char *ext;
        const char *codec;
    } cases[] = {
        {{"--video", "5"}, ".mp4", "mpeg4"},
        {{"--video", "7"}, ".3gp", "h263"},
    };
    const auto split = [this](const QStringList &args) {
        const CliRun r =
            run(QStringList{"download", page(), "--split-chapters", "--to", userDir(), "--json"} +
                args);
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        const QString folder = json(r).value("result").toString();
        QStringList pieces;
        for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name))
            pieces << folder + "/" + name;
        return pieces;
    };
    for (const auto &c : cases) {
        const QStringList pieces = split(c.args);
        ASSERT_EQ(pieces.size(), 3) << c.ext;
        EXPECT_TRUE(pieces[1].endsWith(QString("/02 - Tone & Picture") + c.ext))
            << pieces[1].toStdString();
        double sum = 0, frame = 0;
        for (int i = 0; i < pieces.size(); ++i) {
            const QJsonObject piece = ProbeMedia(pieces[i]);
            const QJsonObject video = FirstStream(piece, "video");
            EXPECT_EQ(video.value("codec_name").toString(), c.codec) << pieces[i].toStdString();
            const QStringList rate = video.value("r_frame_rate").toString().split('/');
            ASSERT_EQ(rate.size(), 2);
            frame = rate[1].toDouble() / rate[0].toDouble() + 0.001; // ffprobe's rounding
            const double length =
                piece.value("format").toObject().value("duration").toString().toDouble();
            EXPECT_NEAR(length, lengths[i], frame) << pieces[i].toStdString();
            sum += length;
        }
        EXPECT_NEAR(sum, whole, frame) << c.ext;
        EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
        QDir(QFileInfo(pieces[0]).path()).removeRecursively();
    }

    const QStringList copied = split({"--quality", "240p - MP4", "--video", "0"});
    ASSERT_EQ(copied.size(), 3);
    for (const QString &piece : copied) {
        const QStringList packets = VideoPackets(piece);
        EXPECT_TRUE(!packets.isEmpty() && sourcePackets.join(',').contains(packets.join(',')))
            << piece.toStdString();
    }
}

// --section on a converted row is exact; on "Without Convert" it starts at
// a key frame (here every second). The name carries the section, and the
// chapters inside are moved to its start.
TEST_F(CliSubtitlesTest, SectionOfAConvertedAndAnUnconvertedResult) {
    const struct {
        QStringList args;
        const char *name;
        double length, tolerance;
        QStringList chapters;
    } cases[] = {
        {{"--audio", "8", "--section", "1.5-4"},
         "Tavrix Demo Subtitles and Chapters (1) [1.5s-4s].flac",
         2.5,
         0.010,
         {"0.000000 Picture", "0.500000 Tone & Picture"}},
        {{"--quality", "240p - MP4", "--section", "0:02-end"},
         "Tavrix Demo Subtitles and Chapters (1) [2s-end].MP4",
         4.0,
         0.15,
         {"0.000000 Tone & Picture", "2.000000 End"}},
    };
    for (const auto &c : cases) {
        const CliRun r = run(QStringList{"download", page(), "--to", userDir(), "--json"} + c.args);
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        const QString result = json(r).value("result").toString();
        EXPECT_EQ(result, userDir() + "/" + c.name);
        const QJsonObject probe = ProbeMedia(result);
        EXPECT_NEAR(probe.value("format").toObject().value("duration").toString().toDouble(),
                    c.length, c.tolerance)
            << c.name;
        QStringList chapters;
        for (const QJsonValue &chapter : probe.value("chapters").toArray())
            chapters << chapter.toObject().value("start_time").toString() + " " +
                            chapter.toObject().value("tags").toObject().value("title").toString();
        EXPECT_EQ(chapters, c.chapters) << c.name;
        QFile::remove(result);
    }
    const CliRun bad = run({"download", page(), "--section", "3:45-1:30"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.errText().contains("--section takes START-END")) << bad.err.constData();
}
