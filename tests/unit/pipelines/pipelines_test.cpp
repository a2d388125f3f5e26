#include "core/errors.h"
#include "media/ffmpegcommand.h"
#include "pipelinefixture.h"
#include "pipelines/formattable.h"

#include <QFile>
#include <QTest>
#include <QTimer>

TEST_F(PipelineTest, KeptDownloadArrivesUnderItsNameInOneStep) {
    QSignalSpy ended(&pipelines, &Pipelines::jobEnded);
    pipelines.DoDownloadVideo(clipUrl(), target(), user.path() + "/", 0);
    EXPECT_EQ(waitForEnd(ended), user.path() + "/Clip.MP4");
    EXPECT_EQ(reporter.steps, QStringList{"Step1/1"});
    EXPECT_EQ(reporter.resets, 1);
    EXPECT_EQ(QFileInfo(user.path() + "/Clip.MP4").size(),
              QFileInfo(media.path() + "/clip.mp4").size());
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
}

TEST_F(PipelineTest, AUsersFileIsNeverReplaced) {
    QFile old(user.path() + "/Clip.MP4");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("mine");
    old.close();
    QSignalSpy ended(&pipelines, &Pipelines::jobEnded);
    pipelines.DoDownloadVideo(clipUrl(), target(), user.path(), 0);
    EXPECT_EQ(waitForEnd(ended), user.path() + "/Clip(1).MP4");
    QFile check(user.path() + "/Clip.MP4");
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "mine");

    // A failed transfer leaves the user's file too.
    reporter.state.FCancel = false; // as Check Url does before the next job
    EXPECT_THROW(pipelines.DoDownloadVideo(clipUrl("status=500"), target(), user.path(), 0),
                 JobError);
    EXPECT_EQ(userFiles(), (QStringList{"Clip(1).MP4", "Clip.MP4"}));
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(PipelineTest, ConversionRunsInTwoSteps) {
    QSignalSpy ended(&pipelines, &Pipelines::jobEnded);
    pipelines.DoDownloadVideo(clipUrl(), target(), user.path(), 2);
    EXPECT_EQ(reporter.steps, (QStringList{"Step1/2", "Step2/2"}));
    EXPECT_EQ(reporter.state.Status2, "% Converting Video Format...");
    EXPECT_EQ(waitForEnd(ended), user.path() + "/Clip.avi");
    EXPECT_TRUE(reporter.statuses.contains("STATUS: 100% Converting Video Format..."));
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
}

TEST_F(PipelineTest, CancelDuringTheConversionLeavesNothing) {
    ASSERT_TRUE(MakeClip(media.path() + "/long.mp4", 30, "640x480"));
    site.addFile("/long.mp4", media.path() + "/long.mp4");
    pipelines.DoDownloadVideo(site.baseUrl() + "/long.mp4", target(), user.path(), 3);
    ASSERT_TRUE(runner.running());
    QTest::qWait(700);
    reporter.state.FCancel = true;
    pipelines.Cancel();
    EXPECT_FALSE(runner.running());
    EXPECT_TRUE(userFiles().isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
}

TEST_F(PipelineTest, CancelledTransferStopsTheJobSilently) {
    // As the Cancel button does.
    QTimer::singleShot(200, [&] {
        reporter.state.FCancel = true;
        pipelines.Cancel();
    });
    EXPECT_THROW(pipelines.DoDownloadVideo(clipUrl("rate=20000"), target(), user.path(), 1),
                 CancelAbort);
    EXPECT_FALSE(runner.running());
    EXPECT_TRUE(userFiles().isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(PipelineTest, CanceladoAfterTheTransferStartsNoConversion) {
    QTimer::singleShot(100, [&] { reporter.state.Cancelado = true; });
    pipelines.DoDownloadVideo(clipUrl("rate=200000"), target(), user.path(), 1);
    EXPECT_FALSE(runner.running());
    EXPECT_TRUE(userFiles().isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(PipelineTest, AudioWithoutARowFailsAsAConversion) {
    QSignalSpy ended(&pipelines, &Pipelines::jobEnded);
    pipelines.DoDownloadVideo2(clipUrl(), target(), user.path(), -1, true);
    EXPECT_EQ(waitForEnd(ended), "");
    EXPECT_EQ(reporter.lastStatus(), "STATUS: ERROR");
    EXPECT_TRUE(userFiles().isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty());
}

// Every row of both lists gives a file ffprobe reads as the row says.
struct RowCase {
    bool audio;
    int row;
    const char *ext, *codec;
    int width, height;        // video rows
    const char *frameRate;    // video rows
    int sampleRate, channels; // audio
};

class FormatRowTest : public PipelineTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(FormatRowTest, ProducesTheRowsFormat) {
    const RowCase c = GetParam();
    QSignalSpy ended(&pipelines, &Pipelines::jobEnded);
    if (c.audio)
        pipelines.DoDownloadVideo2(clipUrl(), target(), user.path(), c.row, false);
    else
        pipelines.DoDownloadVideo(clipUrl(), target(), user.path(), c.row);
    const QString result = waitForEnd(ended);
    ASSERT_EQ(result, user.path() + "/Clip" + c.ext) << reporter.logLines.join("\n").toStdString();
    EXPECT_EQ(reporter.steps.size(), 2);
    const QJsonObject probe = ProbeMedia(result);
    const QJsonObject stream = FirstStream(probe, c.audio ? "audio" : "video");
    EXPECT_EQ(stream.value("codec_name").toString(), c.codec);
    if (c.audio) {
        EXPECT_EQ(stream.value("sample_rate").toString().toInt(), c.sampleRate);
        EXPECT_EQ(stream.value("channels").toInt(), c.channels);
        EXPECT_TRUE(FirstStream(probe, "video").isEmpty());
    } else {
        EXPECT_EQ(stream.value("width").toInt(), c.width);
        EXPECT_EQ(stream.value("height").toInt(), c.height);
        EXPECT_EQ(stream.value("r_frame_rate").toString(), c.frameRate);
        EXPECT_FALSE(FirstStream(probe, "audio").isEmpty());
    }
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FormatRowTest,
    ::testing::Values(RowCase{false, 1, ".avi", "mpeg4", 320, 240, "25/1", 0, 0},
                      RowCase{false, 2, ".avi", "mpeg4", 320, 240, "25/1", 0, 0},
                      RowCase{false, 3, ".mpg", "mpeg2video", 720, 576, "25/1", 0, 0},
                      RowCase{false, 4, ".mpg", "mpeg2video", 720, 480, "30000/1001", 0, 0},
                      RowCase{false, 5, ".mp4", "mpeg4", 320, 240, "25/1", 0, 0},
                      RowCase{false, 6, ".mp4", "mpeg4", 480, 320, "25/1", 0, 0},
                      RowCase{false, 7, ".3gp", "h263", 176, 144, "25/1", 0, 0},
                      RowCase{false, 8, ".3gp", "h263", 352, 288, "25/1", 0, 0},
                      RowCase{true, 0, ".mp3", "mp3", 0, 0, "", 44100, 2},
                      RowCase{true, 3, ".mp3", "mp3", 0, 0, "", 44100, 2},
                      RowCase{true, 4, ".wav", "pcm_s16le", 0, 0, "", 44100, 2},
                      RowCase{true, 5, ".aiff", "pcm_alaw", 0, 0, "", 44100, 2},
                      RowCase{true, 6, ".ac3", "ac3", 0, 0, "", 44100, 6},
                      RowCase{true, 7, ".wma", "wmav2", 0, 0, "", 44100, 2},
                      RowCase{true, 8, ".flac", "flac", 0, 0, "", 44100, 2},
                      RowCase{true, 9, ".ogg", "vorbis", 0, 0, "", 44100, 2},
                      RowCase{true, 10, ".asf", "wmav1", 0, 0, "", 44100, 2}));

TEST(FormatTable, RowsKeepTheirExactTexts) {
    EXPECT_EQ(QString(VideoRow(3).arguments).size(), 94);
    EXPECT_EQ(QString(VideoRow(4).arguments).size(), 99);
    EXPECT_EQ(QString(AudioRow(10).arguments).size(), 51);
    EXPECT_EQ(QString(AudioRow(5).arguments).size(), 43);
    EXPECT_EQ(ConversionArguments("in", VideoRow(4).arguments, "out").at(3), "-f");
    EXPECT_FALSE(ConversionArguments("in", AudioRow(8).arguments, "out").contains(""));
    for (int i = 0; i < kAudioRowCount; ++i)
        EXPECT_EQ(AudioRow(i).normalizable, i <= 4);
}

TEST_F(PipelineTest, Mp3WithNormalisationRunsInThreeSteps) {
    reporter.audioIndex = 0;
    QSignalSpy ended(&pipelines, &Pipelines::jobEnded);
    pipelines.DoDownloadVideo2(clipUrl(), target(), user.path(), 0, true);
    EXPECT_EQ(waitForEnd(ended), user.path() + "/Clip.mp3")
        << reporter.logLines.join("\n").toStdString();
    EXPECT_EQ(reporter.steps, (QStringList{"Step1/3", "Step2/3", "Step3/3"}));
    EXPECT_TRUE(reporter.statuses.contains("STATUS: Normalizando"));
    const QJsonObject audio = FirstStream(ProbeMedia(user.path() + "/Clip.mp3"), "audio");
    EXPECT_EQ(audio.value("bit_rate").toString().toInt(), 320000);
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
}

TEST_F(PipelineTest, RowsPastWavNeverNormalise) {
    reporter.audioIndex = 8;
    QSignalSpy ended(&pipelines, &Pipelines::jobEnded);
    pipelines.DoDownloadVideo2(clipUrl(), target(), user.path(), 8, true);
    EXPECT_EQ(waitForEnd(ended), user.path() + "/Clip.flac");
    EXPECT_EQ(reporter.steps, (QStringList{"Step1/2", "Step2/2"}));
    EXPECT_FALSE(reporter.statuses.contains("STATUS: Normalizando"));
}

// A body whose length the server did not declare can end early unnoticed (Qt
// takes a garbage chunk size for the last chunk): it is kept only when ffmpeg
// reads it as media. Where the length is declared, a short body is resumed
// until it is whole. A body of zero bytes is never kept.
TEST_F(PipelineTest, MalformedBodiesAreNeverKeptShort) {
    QFile junk(media.path() + "/junk.mp4");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(200000, 'x'));
    junk.close();
    site.addFile("/junk.mp4", junk.fileName());
    const QString junkUrl = site.baseUrl() + "/junk.mp4?";
    const struct {
        QString url;
        QString servedFile; // empty: nothing may be kept
    } cases[] = {
        {clipUrl("chunked=1&norange=1"), media.path() + "/clip.mp4"},
        {junkUrl + "chunked=1&norange=1", ""},
        {junkUrl + "badchunk=zzzz&norange=1", ""},
        {junkUrl + "badchunk=-10&norange=1", ""},
        {junkUrl + "badchunk=ffffffffffffffff&norange=1", ""},
        {junkUrl + "badchunk=zzzz", junk.fileName()},
        {junkUrl + "badchunk=-10", junk.fileName()},
        {junkUrl + "badchunk=ffffffffffffffff", junk.fileName()},
        {clipUrl("empty=1"), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        reporter.state.FCancel = false;
        QSignalSpy ended(&pipelines, &Pipelines::jobEnded);
        try {
            pipelines.DoDownloadVideo(c.url, target(), user.path(), 0);
            ASSERT_EQ(waitForEnd(ended), target());
            QFile kept(target()), served(c.servedFile);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            ASSERT_TRUE(served.open(QIODevice::ReadOnly));
            EXPECT_TRUE(kept.readAll() == served.readAll());
        } catch (const JobError &error) {
            EXPECT_TRUE(c.servedFile.isEmpty()) << error.what();
            EXPECT_TRUE(userFiles().isEmpty());
        }
        EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
        QFile::remove(target());
    }
}
