// The videos of one list downloaded as audio make an album: album tags, the
// page's order as track numbers, album ReplayGain as loudgain -a finds it,
// also when a track fails or the run is interrupted and resumed.
#include "../unit/media/audiometer.h"
#include "clifixture.h"
#include "extrapages.h"
#include "mediacheck.h"
#include "pageanalysis/ytdlpprogram.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <csignal>

namespace {

class CliAlbumTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        QString why;
        if (FindYtdlp(&why).isEmpty())
            GTEST_SKIP() << why.toStdString();
        // Three tones of clearly different loudness, sound only.
        const QStringList levels{"+4", "-6", "-16"};
        for (int i = 0; i < 3; ++i) {
            const QString file = home.path() + "/" + names[i] + ".mp4";
            MakeClip(file,
                     QStringLiteral("sine=f=%1:d=3,volume=%2dB").arg(300 + 200 * i).arg(levels[i]),
                     {"-c:a", "aac", "-b:a", "128k"});
            site.addFile("/v/" + names[i] + ".mp4", file);
        }
    }

    // A feed titled "Road Songs" that lists the three tones in order; the
    // one named is listed at link instead (a path on the site).
    QString feed(const QString &name = {}, const QString &link = {}) {
        QByteArray rss = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel>"
                         "<title>Road Songs</title>";
        for (const QString &n : names)
            rss += "<item><title>Song " + n.toUtf8() + "</title><link>" + site.baseUrl().toUtf8() +
                   (n == name ? link : "/v/" + n + ".mp4").toUtf8() + "</link></item>";
        site.addPage("/feed.xml", rss + "</channel></rss>", "application/rss+xml");
        return site.baseUrl() + "/feed.xml";
    }

    QString track(const QString &name) const { return userDir() + "/" + name + ".mp3"; }

    // What loudgain -a says of the album of these files: its gain in dB.
    static double loudgainAlbumGain(const QStringList &files) {
        const QString out =
            QString::fromUtf8(RunMediaTool("loudgain", QStringList{"-a", "-O", "-q"} + files));
        const QRegularExpressionMatch m =
            QRegularExpression(R"(^Album\t.*\t(-?[0-9.]+) dB\t[0-9.]+\t-?[0-9.]+ dBTP$)",
                               QRegularExpression::MultilineOption)
                .match(out);
        EXPECT_TRUE(m.hasMatch()) << out.toStdString();
        return m.hasMatch() ? m.captured(1).toDouble() : NAN;
    }

    static double albumGainTag(const QString &file) {
        const QString tag = ProbeTag(file, "REPLAYGAIN_ALBUM_GAIN");
        EXPECT_TRUE(tag.endsWith(" dB")) << file.toStdString() << ": " << tag.toStdString();
        return tag.section(' ', 0, 0).toDouble();
    }

    // Every delivered track names the album, its place of three and the same album gain.
    void expectAlbum(const QStringList &delivered, const QList<int> &numbers) {
        QStringList files;
        for (const QString &name : delivered)
            files << track(name);
        const double expected = loudgainAlbumGain(files);
        for (qsizetype i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(files.at(i).toStdString());
            EXPECT_EQ(ProbeTag(files.at(i), "album"), "Road Songs");
            EXPECT_EQ(ProbeTag(files.at(i), "track"), QString("%1/3").arg(numbers.at(i)));
            EXPECT_NEAR(albumGainTag(files.at(i)), expected, 0.1);
            // The track's own gain stays beside the album's.
            EXPECT_FALSE(ProbeTag(files.at(i), "REPLAYGAIN_TRACK_GAIN").isEmpty());
        }
    }

    const QStringList names{"one", "two", "three"};
};

// Interrupted after the first track and resumed: the album is completed over
// all three once the last has arrived, and says so.
TEST_F(CliAlbumTest, AListInterruptedAndResumedEndsAsOneAlbum) {
    Options options;
    options.trigger = "downloading: two";
    options.onTrigger = [](QProcess &p) {
        QTimer::singleShot(300, &p, [&p] { ::kill(pid_t(p.processId()), SIGINT); });
    };
    const CliRun first = run({"download", feed("two", "/v/two.mp4?rate=4000"), "--jobs", "1",
                              "--audio", "2", "--normalize=replaygain", "--to", userDir()},
                             options);
    ASSERT_EQ(first.exitCode, 128 + SIGINT) << first.err.constData();
    ASSERT_EQ(userFiles(), QStringList{"one.mp3"});
    EXPECT_FALSE(first.errText().contains("album: "));

    feed();
    const CliRun resumed = run({"resume"});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err.constData();
    const QRegularExpressionMatch said =
        QRegularExpression(R"(tavrix-cli: album: 3 tracks, album gain (-?[0-9.]+) dB)")
            .match(resumed.errText());
    ASSERT_TRUE(said.hasMatch()) << resumed.err.constData();
    EXPECT_NEAR(said.captured(1).toDouble(), albumGainTag(track("one")), 0.01);
    expectAlbum(names, {1, 2, 3});
    // Nothing of the album is left beside the queue.
    EXPECT_TRUE(QDir(stateDir() + "/albums").entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}

// A track that cannot be had leaves the others their places in the page's
// order and an album gain over what arrived.
TEST_F(CliAlbumTest, AFailedMiddleTrackLeavesTheOthersTheirPlaces) {
    const CliRun r = run({"download", feed("two", "/v/missing.mp4"), "--audio", "2",
                          "--normalize=replaygain", "--to", userDir()});
    EXPECT_EQ(r.exitCode, 1) << r.err.constData();
    EXPECT_TRUE(r.errText().contains(
        QRegularExpression(R"(tavrix-cli: album: 2 tracks of 3, album gain -?[0-9.]+ dB)")))
        << r.err.constData();
    ASSERT_EQ(userFiles(), (QStringList{"one.mp3", "three.mp3"}));
    expectAlbum({"one", "three"}, {1, 3});
}

// Loudness mode: one gain for the album, so the tracks keep the balance
// their sources had and the loudest meets the target; each keeps its tags.
TEST_F(CliAlbumTest, LoudnessModeKeepsTheAlbumsBalance) {
    const CliRun r =
        run({"download", feed(), "--audio", "2", "--normalize=loudness:-16", "--to", userDir()});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.errText().contains(
        QRegularExpression(R"(tavrix-cli: album: 3 tracks, album gain -?[0-9.]+ dB)")))
        << r.err.constData();
    QList<double> sources, results;
    for (const QString &name : names) {
        sources << MeasureLoudness(home.path() + "/" + name + ".mp4").integrated;
        results << MeasureLoudness(track(name)).integrated;
    }
    EXPECT_NEAR(*std::max_element(results.begin(), results.end()), -16, 0.5);
    for (int i = 1; i < 3; ++i)
        EXPECT_NEAR(results.at(i) - results.at(0), sources.at(i) - sources.at(0), 0.5) << i;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names.at(i).toStdString());
        EXPECT_EQ(ProbeTag(track(names.at(i)), "title"), names.at(i));
        EXPECT_EQ(ProbeTag(track(names.at(i)), "track"), QString("%1/3").arg(i + 1));
        EXPECT_LE(MeasureLoudness(track(names.at(i))).truePeak, -1.0 + 0.1);
    }
    // The kept downloads went with the album's record.
    EXPECT_TRUE(QDir(stateDir() + "/albums").entryList(QDir::Files).isEmpty())
        << QDir(stateDir() + "/albums").entryList(QDir::Files).join(' ').toStdString();
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
    EXPECT_EQ(userFiles().size(), 3) << userFiles().join(' ').toStdString();
}

// A page of three players with a picture of its own: every track carries
// that picture as its cover (the players name none), and without ReplayGain
// no album gain is written.
TEST_F(CliAlbumTest, ThePagesPictureIsEveryTracksCover) {
    const QString picture = home.path() + "/front.jpg";
    RunMediaTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=teal:s=320x200",
                            "-frames:v", "1", picture});
    site.addFile("/front.jpg", picture);
    QByteArray page = "<!DOCTYPE html><html><head><title>Road Songs</title>"
                      "<meta property=\"og:image\" content=\"" +
                      site.baseUrl().toUtf8() + "/front.jpg\"></head><body>";
    for (const QString &n : names)
        page += "<video><source src=\"/v/" + n.toUtf8() + ".mp4\" type=\"video/mp4\"></video>";
    site.addPage("/songs", page + "</body></html>");

    const CliRun r =
        run({"download", site.baseUrl() + "/songs", "--audio", "2", "--to", userDir()});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.errText().contains("tavrix-cli: album: 3 tracks\n")) << r.err.constData();
    const QStringList files = userFiles();
    ASSERT_EQ(files.size(), 3) << files.join(' ').toStdString();
    for (int n = 1; n <= 3; ++n) {
        const QString file = userDir() + QString("/Road Songs (%1).mp3").arg(n);
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(ProbeTag(file, "album"), "Road Songs");
        EXPECT_EQ(ProbeTag(file, "track"), QString("%1/3").arg(n));
        EXPECT_EQ(AttachedPicture(file), QSize(320, 200));
        EXPECT_EQ(ProbeTag(file, "REPLAYGAIN_ALBUM_GAIN"), "");
    }
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}

// The pieces of a sound split at its chapters are an album too: each takes
// the page's picture and, for ReplayGain, its own track gain and the album
// gain over all pieces, as loudgain -a finds it.
TEST_F(CliTest, SplitChaptersAreAnAlbumWithCoverAndAlbumGain) {
    QString why;
    if (FindYtdlp(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(site.prepareYtdlpMedia(mediaDir())); // the poster
    ASSERT_TRUE(site.prepareExtrasMedia(mediaDir()));
    site.addPage("/pictured",
                 DemoSubtitlesPage().replace("<video controls>",
                                             "<video controls poster=\"/media/poster.jpg\">"));
    const CliRun r =
        run({"download", site.baseUrl() + "/pictured", "--audio", "8", "--split-chapters",
             "--normalize=replaygain", "--to", userDir(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QString folder = QJsonDocument::fromJson(r.out).object().value("result").toString();
    QStringList pieces;
    for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name))
        pieces << folder + "/" + name;
    ASSERT_EQ(pieces.size(), 3) << folder.toStdString();
    const QString out =
        QString::fromUtf8(RunMediaTool("loudgain", QStringList{"-a", "-O", "-q"} + pieces));
    const QRegularExpressionMatch album =
        QRegularExpression(R"(^Album\t.*\t(-?[0-9.]+) dB\t[0-9.]+\t-?[0-9.]+ dBTP$)",
                           QRegularExpression::MultilineOption)
            .match(out);
    ASSERT_TRUE(album.hasMatch()) << out.toStdString();
    for (const QString &piece : pieces) {
        SCOPED_TRACE(piece.toStdString());
        EXPECT_FALSE(AttachedPicture(piece).isEmpty());
        EXPECT_NEAR(ProbeTag(piece, "REPLAYGAIN_ALBUM_GAIN").section(' ', 0, 0).toDouble(),
                    album.captured(1).toDouble(), 0.1);
        EXPECT_FALSE(ProbeTag(piece, "REPLAYGAIN_TRACK_GAIN").isEmpty());
    }
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}

} // namespace
