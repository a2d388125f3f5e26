// An HLS stream that Debian's yt-dlp finds on a page (its generic extractor
// reads a <video> whose source is a .m3u8): tavrix-cli fetches its segments
// itself, and a download killed outright goes on from its segments.
#include "clifixture.h"
#include "demohls.h"
#include "mediacheck.h"
#include "pipelines/fetch/hlsrecord.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace {

class CliHlsTest : public CliTest {
protected:
    QHash<QByteArray, int> requestsFor;

    void SetUp() override {
        CliTest::SetUp();
        ASSERT_TRUE(site.prepareHlsSet(QStringLiteral(TAVRIX_BINARY_DIR "/tests/hls-set")));
        QObject::connect(
            &site, &DemoSite::requestReceived,
            [this](const QByteArray &, const QByteArray &target) { ++requestsFor[target]; });
    }

    // A page whose <video> names the set's media playlist with query added
    // to each segment's address (the site's fault modes read it).
    QString hlsPage(const QString &name, const QByteArray &query) {
        QFile f(QStringLiteral(TAVRIX_BINARY_DIR "/tests/hls-set/index.m3u8"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray text;
        for (const QByteArray &line : f.readAll().split('\n'))
            text += (line.startsWith('#') || line.isEmpty() ? line : line + query) + '\n';
        const QString playlist = DemoHlsSetPath() + "/" + name + ".m3u8";
        site.addPage(playlist, text, "application/vnd.apple.mpegurl");
        site.addPage("/" + name + ".html",
                     "<!DOCTYPE html><html><head><title>HLS Card</title></head><body>"
                     "<video controls src=\"" +
                         playlist.toUtf8() + "\"></video></body></html>");
        return site.baseUrl() + "/" + name + ".html";
    }
    QString segment(int i, const QByteArray &query) const {
        return DemoHlsSetPath() + "/s" + QString::number(i) + ".ts" + QString::fromUtf8(query);
    }
    QString recordFile() const {
        QDirIterator it(stateDir() + "/partial", {"*.hls.record"}, QDir::Files,
                        QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }
};

} // namespace

// The page's stream goes through our own segment fetch (every segment asked
// for once, on kept-alive connections), then ffmpeg's remux: streams and
// duration as ffmpeg's own copy of the playlist has them.
TEST_F(CliHlsTest, AnHlsPageDownloadsThroughOurSegmentFetch) {
    const QString page = hlsPage("card", "");
    const CliRun r = run({"download", page, "--to", userDir(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.errText().contains("HLS: 12 segments")) << r.err.constData();
    EXPECT_TRUE(r.errText().contains("% Downloading file..."));
    const QString result = QJsonDocument::fromJson(r.out).object().value("result").toString();
    const QJsonObject probe = ProbeMedia(result);
    EXPECT_EQ(FirstStream(probe, "video").value("codec_name").toString(), "h264");
    EXPECT_EQ(FirstStream(probe, "audio").value("codec_name").toString(), "aac");
    EXPECT_NEAR(probe.value("format").toObject().value("duration").toString().toDouble(),
                DemoHlsSetSeconds(), 0.25);
    for (int i = 0; i < DemoHlsSetSegments(); ++i)
        EXPECT_EQ(requestsFor.value(segment(i, "").toUtf8()), 1) << i;
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}

// Killed outright once its record lists a segment, the download goes on
// with resume from the segments the record lists: those are not asked for
// again, every other one is.
TEST_F(CliHlsTest, AKilledHlsDownloadResumesFromItsSegments) {
    const QByteArray slow = "?rate=8000";
    const QString page = hlsPage("slow", slow);
    QTimer poll;
    Options options;
    options.trigger = "Downloading file...";
    options.onTrigger = [&](QProcess &p) {
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QString problem;
            const QString record = recordFile();
            if (!record.isEmpty() && LoadHlsRecord(record, &problem)) {
                poll.stop();
                ::kill(pid_t(p.processId()), SIGKILL);
            }
        });
        poll.start(5);
    };
    const CliRun killed = run({"download", page, "--to", userDir()}, options);
    ASSERT_EQ(killed.exitCode, -1) << killed.err.constData();
    EXPECT_TRUE(userFiles().isEmpty());
    QString problem;
    const std::optional<HlsRecord> kept = LoadHlsRecord(recordFile(), &problem);
    ASSERT_TRUE(kept) << problem.toStdString();
    ASSERT_GT(kept->pieces, 0);
    ASSERT_LT(kept->pieces, DemoHlsSetSegments());
    QTest::qWait(300); // what the killed run had asked for reaches the site first
    requestsFor.clear();

    const CliRun resumed = run({"resume", "--json"});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err.constData();
    EXPECT_TRUE(
        resumed.errText().contains(QString("Continuing from piece %1 of 12").arg(kept->pieces + 1)))
        << resumed.err.constData();
    for (int i = 0; i < DemoHlsSetSegments(); ++i)
        EXPECT_EQ(requestsFor.value(segment(i, slow).toUtf8()), i < kept->pieces ? 0 : 1) << i;
    ASSERT_EQ(userFiles().size(), 1);
    EXPECT_NEAR(ProbeMedia(userDir() + "/" + userFiles().first())
                    .value("format")
                    .toObject()
                    .value("duration")
                    .toString()
                    .toDouble(),
                DemoHlsSetSeconds(), 0.25);
    EXPECT_TRUE(recordFile().isEmpty());
    EXPECT_TRUE(strayProcesses().isEmpty()) << strayProcesses().join('\n').toStdString();
}
