/*
 * Runs whole download jobs against a local demo site and checks each job's result, its progress
 * reports and the files it leaves behind. A case builds a request with video() or audio(), hands
 * it to start() and then waits in waitForEnd() or qWaitFor(), because transfers and child
 * processes advance only while the event loop runs. Free functions build yt-dlp picks and write
 * shell scripts that take the place of ffmpeg or yt-dlp. The reporter, the runner and the user's
 * folder live as long as the test, so loops that start several jobs must reset what the previous
 * job left there.
 */
#include "media/ffmpegcommand.h"
#include "pipelinefixture.h"
#include "pipelines/formattable.h"

#include <QFile>
#include <QTest>

#include <csignal>
#include <functional>

TEST_F(PipelineTest, KeptDownloadArrivesUnderItsNameInOneStep) {
    start(video(clipUrl(), 0));
    const JobResult result = waitForEnd();
    EXPECT_EQ(result.status, JobResult::Status::Done);
    EXPECT_EQ(result.path, user.path() + "/Clip.MP4");
    // Row 0 asks for no conversion, so the transfer is the whole job and the step total is 1.
    EXPECT_EQ(reporter.steps, QStringList{"Step1/1"});
    EXPECT_EQ(QFileInfo(user.path() + "/Clip.MP4").size(),
              QFileInfo(media.path() + "/clip.mp4").size());
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
}

TEST_F(PipelineTest, AUsersFileIsNeverReplaced) {
    QFile old(user.path() + "/Clip.MP4");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("mine");
    old.close();
    start(video(clipUrl(), 0));
    // The taken name gets a counter before its extension: Clip.MP4 exists, so the download becomes
    // Clip(1).MP4.
    EXPECT_EQ(waitForEnd().path, user.path() + "/Clip(1).MP4");
    QFile check(user.path() + "/Clip.MP4");
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "mine");

    // A failed transfer leaves the user's file too, and names its cause.
    DownloadRequest failing = video(clipUrl("status=500"), 0);
    failing.transfer.failuresInARow = 2; // the cause matters here, not the retries
    failing.transfer.firstBackoffMs = 20;
    failing.transfer.maxBackoffMs = 100;
    start(failing);
    const JobResult failed = waitForEnd(120000);
    EXPECT_EQ(failed.status, JobResult::Status::Failed);
    EXPECT_NE(failed.kind, CauseKind::Conversion);
    EXPECT_TRUE(failed.cause.startsWith("transfer of " + clipUrl("status=500") + " failed: "))
        << failed.cause.toStdString();
    // The listing is sorted by name, and "(" sorts before ".", so the numbered file comes first.
    // Neither file comes from the failed job.
    EXPECT_EQ(userFiles(), (QStringList{"Clip(1).MP4", "Clip.MP4"}));
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(PipelineTest, ConversionRunsInTwoSteps) {
    start(video(clipUrl(), 2));
    // No event has run since start() returned, so only the first step can have been announced. The
    // total is already 2 because row 2 needs a conversion.
    EXPECT_EQ(reporter.steps, QStringList{"Step1/2"}); // the transfer goes on after start()
    const JobResult result = waitForEnd();
    EXPECT_EQ(result.status, JobResult::Status::Done);
    // The row's extension replaces the one in the requested name: Clip.MP4 becomes Clip.avi, and
    // no Clip.MP4 is reported.
    EXPECT_EQ(result.path, user.path() + "/Clip.avi");
    EXPECT_EQ(reporter.steps, (QStringList{"Step1/2", "Step2/2"}));
    EXPECT_TRUE(reporter.statuses.last().endsWith("% Converting Video Format..."));
    EXPECT_TRUE(reporter.statuses.contains("STATUS: 100% Converting Video Format..."));
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
}

// The window's progress rule: nothing without a declared length; else the
// status shows the bar's previous position, then the bar moves.
TEST_F(PipelineTest, TransferProgressFollowsTheWindowsRule) {
    // Each case slows the transfer by its rate. The first declares a length, the other two
    // withhold it in different ways, which leaves nothing to compute a percentage from.
    const struct {
        const char *query;
        bool declared;
    } cases[] = {
        {"rate=200000", true}, {"rate=200000&chunked=1", false}, {"rate=200000&nolength=1", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        reporter.statuses.clear();
        // The reporter outlives each job. Without this reset, the 100 left by the first case would
        // fail the later checks for a bar that never moved.
        reporter.pos = 0;
        start(video(clipUrl(c.query), 0));
        ASSERT_EQ(waitForEnd().status, JobResult::Status::Done);
        const QStringList progress = reporter.statuses.filter("% Downloading file...");
        if (c.declared) {
            ASSERT_GE(progress.size(), 2);
            EXPECT_EQ(progress.first(), "STATUS: 0% Downloading file...");
            // A status carries the position before the move. If the bar goes from 97 to 100, the
            // text says 97%, so 100% never appears in a status although the bar itself ends at
            // 100.
            EXPECT_NE(progress.last(), "STATUS: 100% Downloading file...");
            EXPECT_EQ(reporter.pos, 100);
        } else {
            EXPECT_TRUE(progress.isEmpty()) << progress.join(",").toStdString();
            EXPECT_EQ(reporter.pos, 0);
        }
        // Frees the name for the next case, which would otherwise be stored as Clip(1).MP4.
        QFile::remove(target());
    }
}

// Builds one stream description served over plain http. The height follows the video flag, 240
// with a picture and 0 without, and the size stays -1 unless the caller knows it.
YtdlpStream Stream(const QByteArray &id, const QString &url, const QByteArray &ext, bool video,
                   bool audio, qint64 size = -1) {
    YtdlpStream s;
    s.formatId = id;
    s.url = url.toUtf8();
    s.protocol = "http";
    s.ext = ext;
    s.height = video ? 240 : 0;
    s.video = video;
    s.audio = audio;
    s.size = size;
    return s;
}

// A picture-only and a sound-only stream of a quality found by yt-dlp.
YtdlpPick PairPick(const QString &videoUrl, const QString &audioUrl, qint64 audioSize) {
    YtdlpPick pick;
    pick.infoJson = "{}";
    pick.quality.container = "mp4";
    pick.quality.video = Stream("v", videoUrl, "mp4", true, false);
    // Only the sound's size can be given; the picture stream keeps -1 from Stream().
    pick.quality.audio = Stream("a", audioUrl, "m4a", false, true, audioSize);
    return pick;
}

// The bar runs once from 0 to 100 over both streams of a pair; the merged
// file has the picture and the sound.
TEST_F(PipelineTest, APairIsFetchedUnderOneBarAndMerged) {
    DownloadRequest request = video({}, 0);
    // Both addresses serve the same clip, so the clip's own file size is also the right size for
    // the sound stream.
    request.pick = PairPick(clipUrl("rate=150000"), clipUrl("rate=150000&part=audio"),
                            QFileInfo(media.path() + "/clip.mp4").size());
    start(request);
    const JobResult result = waitForEnd();
    ASSERT_EQ(result.status, JobResult::Status::Done) << result.cause.toStdString();
    QList<int> shown; // each status shows the bar's position before the move
    for (const QString &status : reporter.statuses)
        if (status.endsWith("% Downloading file..."))
            shown << status.mid(8, status.indexOf('%') - 8).toInt();
    ASSERT_GE(shown.size(), 4);
    // A bar that started over for the second stream would show a drop here, such as 100 followed
    // by 0. Equal neighbours are allowed.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()))
        << reporter.statuses.join("\n").toStdString();
    EXPECT_EQ(reporter.pos, 100);
    const QJsonObject probe = ProbeMedia(result.path);
    EXPECT_FALSE(FirstStream(probe, "video").isEmpty());
    EXPECT_FALSE(FirstStream(probe, "audio").isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
}

// A yt-dlp that answers every page with one whole MP4 format at freshUrl
// and counts its page readings in runs.
QString ExtractingStandIn(const QString &folder, const QString &freshUrl, const QString &runs) {
    // The script answers --version and leaves before it logs, so a version check is not counted as
    // a page reading. Any other call appends one line to runs and prints the JSON, whatever its
    // arguments are.
    const QString program = folder + "/yt-dlp";
    QFile json(folder + "/page.json");
    json.open(QIODevice::WriteOnly);
    json.write(R"({"webpage_url": "http://127.0.0.1:1/watch", "title": "Clip", "formats": [)"
               R"({"format_id": "v", "url": ")" +
               freshUrl.toUtf8() + R"(", "protocol": "http", "ext": "mp4", "height": 240}]})");
    json.close();
    QFile script(program);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\n[ \"$1\" = --version ] && { echo 2099.01.01-standin; exit 0; }\n"
                 "echo run >> '" +
                 runs.toUtf8() + "'\ncat '" + json.fileName().toUtf8() + "'\n");
    // The script must be closed before it is run: closing writes out the buffered text, and a
    // system may refuse to execute a file that is still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return program;
}

// Stream addresses expire: a quality found by yt-dlp whose address is refused
// (403, 410) is asked of yt-dlp once more and fetched from its fresh address;
// when that is refused too, the job fails with the cause, without a third try.
TEST_F(PipelineTest, AnExpiredAddressIsExtractedAgainOnce) {
    QTemporaryDir tools(media.path() + "/tools-XXXXXX"); // not in the job's temporary folder
    const QString runs = tools.path() + "/runs";
    const QByteArray clip = [&] {
        QFile f(media.path() + "/clip.mp4");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const struct {
        const char *expired;
        const char *fresh;
        bool done;
    } cases[] = {
        {"status=403", "", true}, {"status=410", "", true}, {"status=403", "status=403", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.expired) + " then " + c.fresh);
        QFile::remove(runs);
        qputenv("TAVRIX_YTDLP", ExtractingStandIn(tools.path(), clipUrl(c.fresh), runs).toUtf8());
        DownloadRequest request = video({}, 0);
        YtdlpPick pick;
        pick.infoJson = R"({"webpage_url": "http://127.0.0.1:1/watch"})";
        pick.quality.container = "mp4";
        // One stream with both picture and sound needs no merge, so the finished file can be
        // compared with the clip byte for byte.
        pick.quality.video = Stream("v", clipUrl(c.expired), "mp4", true, true);
        request.pick = pick;
        start(request);
        const JobResult result = waitForEnd();
        // Unset before the assertions below, since a failed ASSERT leaves the test at once and the
        // variable would stay set for the tests that follow in this process.
        qunsetenv("TAVRIX_YTDLP");
        QFile counted(runs);
        counted.open(QIODevice::ReadOnly);
        // One line is one page reading. The count is 1 even in the case where the fresh address is
        // refused as well, which shows that the job does not ask again.
        EXPECT_EQ(counted.readAll().count('\n'), 1);
        if (c.done) {
            ASSERT_EQ(result.status, JobResult::Status::Done) << result.cause.toStdString();
            QFile got(result.path);
            got.open(QIODevice::ReadOnly);
            EXPECT_EQ(got.readAll(), clip);
            // The last case expects an empty user folder, so the file of a successful case must
            // not remain.
            QFile::remove(result.path);
        } else {
            EXPECT_EQ(result.status, JobResult::Status::Failed);
            EXPECT_TRUE(result.cause.contains("403")) << result.cause.toStdString();
            EXPECT_TRUE(userFiles().isEmpty()) << userFiles().join(",").toStdString();
        }
        EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
    }
}

// A stand-in for ffmpeg or yt-dlp that says it has started (a marker file)
// and then stays until it is ended.
QString Lingering(const QString &folder, const QString &marker) {
    const QString program = folder + "/lingering";
    QFile script(program);
    script.open(QIODevice::WriteOnly);
    // The shell writes its own process id and then exec turns it into sleep under that same id.
    // Without exec, sleep would be a separate child: ending the shell could leave it running, and
    // the id in the marker would not reveal it.
    script.write("#!/bin/sh\necho $$ > '" + marker.toUtf8() + "'\nexec sleep 300\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return program;
}

// Cancel reaches every step through the job's token: the job ends with one
// Cancelled result, its child processes are gone and no file is left.
TEST_F(PipelineTest, CancelDuringEachStepEndsTheJobAndLeavesNothing) {
    // Thirty seconds of a larger picture keep the real ffmpeg busy long enough to be cancelled in
    // the middle of its work.
    ASSERT_TRUE(MakeClip(media.path() + "/long.mp4", 30, "640x480"));
    site.addFile("/long.mp4", media.path() + "/long.mp4");
    const QString marker = media.path() + "/started";
    const QString lingering = Lingering(media.path(), marker);
    // Remembers the real program, because the merge case swaps it for the lingering script.
    const QString ffmpeg = runner.program();
    const struct {
        const char *name;
        // Requests are built by functions because some of them also change the runner's program or
        // the environment. That must happen when their own case starts, not when the table is
        // filled.
        std::function<DownloadRequest()> request;
        std::function<bool()> under; // the step is running
    } cases[] = {
        {"transfer", [&] { return video(clipUrl("rate=20000"), 1); },
         [&] { return reporter.pos > 0; }},
        {"merge",
         [&] {
             runner.setProgram(lingering);
             DownloadRequest r = video({}, 0);
             r.pick = PairPick(clipUrl(), clipUrl("part=audio"), -1);
             return r;
         },
         [&] { return QFile::exists(marker); }},
        {"yt-dlp download",
         [&] {
             qputenv("TAVRIX_YTDLP", lingering.toUtf8());
             DownloadRequest r = audio({}, 9, false);
             r.pick = PairPick(clipUrl(), clipUrl(), -1);
             // The segmented protocol sends this stream to yt-dlp instead of the job's own
             // transfer, so the lingering script runs in yt-dlp's place.
             r.pick->quality.video.protocol = "http_dash_segments";
             return r;
         },
         [&] { return QFile::exists(marker); }},
        {"conversion", [&] { return video(site.baseUrl() + "/long.mp4", 3); },
         [&] { return runner.running(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A marker left by an earlier case would make this one look started before its child
        // exists.
        QFile::remove(marker);
        // Has to come before c.request(), which may replace the program again for its own case.
        runner.setProgram(ffmpeg);
        start(c.request());
        ASSERT_TRUE(QTest::qWaitFor(c.under, 60000)) << reporter.logLines.join("\n").toStdString();
        job->cancel();
        // The lingering script would sleep for 300 seconds, so a result within 10 can only come
        // from the cancel.
        EXPECT_EQ(waitForEnd(10000).status, JobResult::Status::Cancelled);
        EXPECT_FALSE(runner.running());
        if (QFile pid(marker); pid.open(QIODevice::ReadOnly)) {
            EXPECT_NE(::kill(pid.readAll().trimmed().toInt(), 0), 0) << "the child still runs";
        }
        EXPECT_TRUE(userFiles().isEmpty());
        EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
        qunsetenv("TAVRIX_YTDLP");
    }
}

// A job dropped before its end (the window closes) stops at once, silently.
TEST_F(PipelineTest, ADroppedJobEndsItsTransferAndLeavesNothing) {
    start(video(clipUrl("rate=20000"), 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reporter.pos > 0; }, 30000));
    // Proves that a partial file exists at this moment; otherwise the empty folder checked after
    // the drop would show nothing.
    ASSERT_FALSE(tempFiles().isEmpty());
    // The spy keeps its own record, so it can still be read after the job it watched is destroyed.
    QSignalSpy any(job.get(), &DownloadJob::finished);
    job.reset();
    // Gives a result that was queued during destruction the chance to arrive before the spy is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(any.isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
    EXPECT_TRUE(userFiles().isEmpty());
}

TEST_F(PipelineTest, AudioWithoutARowFailsAsAConversion) {
    // Row -1 is not rejected up front: the clip is fetched and ffmpeg is started, and its exit
    // code decides the result.
    start(audio(clipUrl(), -1, true));
    const JobResult result = waitForEnd();
    EXPECT_EQ(result.status, JobResult::Status::Failed);
    // ffmpeg refuses an output without an extension: the conversion's own verdict.
    EXPECT_EQ(result.kind, CauseKind::Conversion);
    EXPECT_TRUE(result.cause.startsWith("ffmpeg failed with exit code"))
        << result.cause.toStdString();
    EXPECT_TRUE(userFiles().isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty());
}

// Every row of both lists gives a file ffprobe reads as the row says.
struct RowCase {
    // Selects both the request and the stream to inspect. Fields that belong to the other kind
    // hold 0 or an empty text and are not read.
    bool audio;
    int row;
    // The extension includes its dot, since it is appended directly to "Clip"; the codec is
    // spelled as ffprobe names it.
    const char *ext, *codec;
    int width, height;        // video rows
    // Kept as ffprobe's fraction text, so 30000/1001 (about 29.97) is compared exactly, without
    // rounding.
    const char *frameRate;    // video rows
    int sampleRate, channels; // audio
};

// Joins the job fixture to a row parameter, so every row is a test of its own with fresh folders
// and a fresh site.
class FormatRowTest : public PipelineTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(FormatRowTest, ProducesTheRowsFormat) {
    const RowCase c = GetParam();
    start(c.audio ? audio(clipUrl(), c.row, false) : video(clipUrl(), c.row));
    const QString result = waitForEnd().path;
    // Stops here when the conversion failed, because the probes below need a file to read.
    ASSERT_EQ(result, user.path() + "/Clip" + c.ext) << reporter.logLines.join("\n").toStdString();
    EXPECT_EQ(reporter.steps.size(), 2);
    const QJsonObject probe = ProbeMedia(result);
    const QJsonObject stream = FirstStream(probe, c.audio ? "audio" : "video");
    EXPECT_EQ(stream.value("codec_name").toString(), c.codec);
    if (c.audio) {
        // ffprobe prints the sample rate as a JSON string but the channel count as a number.
        // Calling toInt() directly on the string would give 0.
        EXPECT_EQ(stream.value("sample_rate").toString().toInt(), c.sampleRate);
        EXPECT_EQ(stream.value("channels").toInt(), c.channels);
        // The source clip has a picture, so this shows that the conversion dropped it.
        EXPECT_TRUE(FirstStream(probe, "video").isEmpty());
    } else {
        EXPECT_EQ(stream.value("width").toInt(), c.width);
        EXPECT_EQ(stream.value("height").toInt(), c.height);
        EXPECT_EQ(stream.value("r_frame_rate").toString(), c.frameRate);
        EXPECT_FALSE(FirstStream(probe, "audio").isEmpty());
    }
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
}

// The values follow the field order of RowCase. For example, video row 4 must give Clip.mpg with
// mpeg2video at 720x480 and 30000/1001. Video row 0 is absent because it converts nothing, and the
// two-step check would fail for it.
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
    // The lengths pin the argument texts: an added or lost character, even a space, changes the
    // count. A replacement of equal length would pass.
    EXPECT_EQ(QString(VideoRow(3).arguments).size(), 94);
    EXPECT_EQ(QString(VideoRow(4).arguments).size(), 99);
    EXPECT_EQ(QString(AudioRow(10).arguments).size(), 51);
    EXPECT_EQ(QString(AudioRow(5).arguments).size(), 43);
    // Three arguments come before the row's own, so its first one lands at index 3.
    EXPECT_EQ(ConversionArguments("in", VideoRow(4).arguments, "out").at(3), "-f");
    // Looks for an argument that is itself empty, not for an empty substring. ffmpeg would receive
    // such an element as a separate, nameless argument.
    EXPECT_FALSE(ConversionArguments("in", AudioRow(8).arguments, "out").contains(""));
    // Rows 0 to 4 can be normalized, and so can those from kFirstModernAudioRow on; rows from 5 up
    // to that constant cannot.
    for (int i = 0; i < kAudioRowCount; ++i)
        EXPECT_EQ(AudioRow(i).normalizable, i <= 4 || i >= kFirstModernAudioRow);
}

TEST_F(PipelineTest, Mp3WithNormalisationRunsInThreeSteps) {
    start(audio(clipUrl(), 0, true));
    EXPECT_EQ(waitForEnd().path, user.path() + "/Clip.mp3")
        << reporter.logLines.join("\n").toStdString();
    // Normalization adds one step to the usual transfer and conversion, and the total of 3 is
    // already known when the first step is announced.
    EXPECT_EQ(reporter.steps, (QStringList{"Step1/3", "Step2/3", "Step3/3"}));
    EXPECT_TRUE(reporter.statuses.contains("STATUS: Normalizando"));
    const QJsonObject audio = FirstStream(ProbeMedia(user.path() + "/Clip.mp3"), "audio");
    // ffprobe gives the rate as text in bits per second, so 320000 is 320 kbit/s.
    EXPECT_EQ(audio.value("bit_rate").toString().toInt(), 320000);
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
}

TEST_F(PipelineTest, RowsPastWavNeverNormalize) {
    // The request asks for normalization, but the row decides: the total stays at 2 and the
    // normalizing status never shows.
    start(audio(clipUrl(), 8, true));
    EXPECT_EQ(waitForEnd().path, user.path() + "/Clip.flac");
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
    // A run of one letter is not media, so ffmpeg's reading of the file cannot succeed and only a
    // verified length can let it be kept.
    junk.write(QByteArray(200000, 'x'));
    junk.close();
    site.addFile("/junk.mp4", junk.fileName());
    // Ends in "?" because the cases append their query directly, whereas clipUrl() adds the mark
    // itself.
    const QString junkUrl = site.baseUrl() + "/junk.mp4?";
    const struct {
        QString url;
        // The field fixes the outcome in both directions. A failed job is accepted only when it is
        // empty, and a finished one must match the named file, which cannot be opened when the
        // name is empty. So badchunk=-10 with norange=1 has to fail, while without norange the
        // whole junk file must arrive, media or not.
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
        start(video(c.url, 0));
        const JobResult result = waitForEnd(120000);
        if (result.status == JobResult::Status::Done) {
            ASSERT_EQ(result.path, target());
            QFile kept(target()), served(c.servedFile);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            ASSERT_TRUE(served.open(QIODevice::ReadOnly));
            EXPECT_TRUE(kept.readAll() == served.readAll());
        } else {
            EXPECT_EQ(result.status, JobResult::Status::Failed);
            EXPECT_TRUE(c.servedFile.isEmpty()) << result.cause.toStdString();
            EXPECT_TRUE(userFiles().isEmpty());
        }
        EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
        // The next case expects exactly target(), so a kept file must not occupy the name. After a
        // failed case there is nothing to remove and the call has no effect.
        QFile::remove(target());
    }
}
