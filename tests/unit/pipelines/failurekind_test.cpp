/*
 * Provokes download failures from the network, the server, the local disk and ffmpeg, and checks
 * the kind each result carries. The failure rows share one fixture, so a row that changes the
 * process or the runner undoes it before the next row starts. A cancelled job and targets refused
 * before a job exists are checked separately. The last test builds its own site, reporter and
 * runner, and compares the phases a job reports with the exact list its options should give.
 */
#include "core/errors.h"
#include "core/fileutil.h"
#include "pipelinefixture.h"

#include <QFile>
#include <QTcpServer>
#include <QTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>

// Defined beside the pair's own test.
YtdlpPick PairPick(const QString &videoUrl, const QString &audioUrl, qint64 audioSize);

namespace {

// Records the phases as the running steps tell them, each change once.
class PhaseReporter : public TestReporter {
public:
    QList<JobPhase> phases;
    // Merges only back-to-back repeats: a phase that returns after another one is listed again, so
    // a job going backwards still shows up in the comparison.
    void setPhase(JobPhase phase) override {
        if (phases.isEmpty() || phases.constLast() != phase)
            phases << phase;
    }
};

// Few retries, short waits: the kind matters here, not the patience.
TransferOptions impatient() {
    TransferOptions o;
    o.failuresInARow = 2;
    o.firstBackoffMs = 20;
    o.maxBackoffMs = 100;
    o.stallTimeoutMs = 300;
    return o;
}

} // namespace

// Every source of a failure gives its kind, whatever its words: the front
// ends word the failure by it.
TEST_F(PipelineTest, EachFailureSourceGivesItsKind) {
    // Listening lets the system pick a free port, and closing leaves nobody there to accept. The
    // port is read in between, because a closed server reports port 0.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refused = QString("http://127.0.0.1:%1/clip.mp4").arg(closed.serverPort());
    closed.close();
    const QString bytes = site.baseUrl() + "/bytes?size=";

    struct Case {
        const char *name;
        DownloadRequest request;
        CauseKind kind;
        const char *cause;
        // Empty by default, so the loop can call both hooks for every row without testing them.
        std::function<void()> before = [] {};
        std::function<void()> after = [] {};
    };
    // Both halves are plain bytes and the sound's stated size matches what is served (3000), so
    // the transfers succeed and the merge is what fails.
    DownloadRequest pair = video({}, 0);
    pair.pick = PairPick(bytes + "4000", bytes + "3000", 3000);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // The whole table is built before the first row runs, so the last row's captured
    // runner.program() is still the working ffmpeg when it is put back.
    const Case cases[] = {
        {"connection refused", video(refused, 0), CauseKind::Network, "Connection refused"},
        {"connection reset at the same place", video(bytes + "600000&reset=1", 0),
         CauseKind::Network, "Connection lost"},
        {"silent server", video(bytes + "600000&stall=1", 0), CauseKind::Network,
         "the server sent nothing"},
        {"404", video(clipUrl("status=404"), 0), CauseKind::Server, "HTTP 404"},
        {"503 for ever", video(clipUrl("status=503"), 0), CauseKind::Server, "HTTP 503"},
        {"empty body", video(clipUrl("empty=1"), 0), CauseKind::Server, "an empty body"},
        {"undeclared length, not media", video(bytes + "3000&chunked=1&norange=1", 0),
         CauseKind::Server, "not media ffmpeg can read"},
        {"file size limit while writing", video(bytes + "300000", 0), CauseKind::Local,
         "File too large",
         [&] {
             // By default this signal kills the process. Ignored, it lets the write past the limit
             // return an error, which the job can report.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit small = limit;
             // Only the soft limit drops, since an unprivileged process could not raise a lowered
             // hard limit again. At 100000 bytes, the 300000-byte body fails partway through.
             small.rlim_cur = 100000;
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] { setrlimit(RLIMIT_FSIZE, &limit); }},
        {"ffmpeg cannot convert it", video(bytes + "3000", 2), CauseKind::Conversion,
         "ffmpeg failed with exit code"},
        {"ffmpeg cannot merge the pair", pair, CauseKind::Tool,
         "ffmpeg could not merge the picture and the sound"},
        {"no ffmpeg to merge the pair", pair, CauseKind::Tool,
         "ffmpeg could not merge the picture and the sound",
         [&] { runner.setProgram(QStringLiteral("/nonexistent/ffmpeg")); },
         [&, ffmpeg = runner.program()] { runner.setProgram(ffmpeg); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DownloadRequest request = c.request;
        request.transfer = impatient();
        c.before();
        start(request);
        const JobResult result = waitForEnd(120000);
        // Runs before the checks, so the limit or the program is restored even when they fail.
        c.after();
        EXPECT_EQ(result.status, JobResult::Status::Failed);
        EXPECT_EQ(result.kind, c.kind) << result.cause.toStdString();
        EXPECT_TRUE(result.cause.contains(c.cause)) << result.cause.toStdString();
        EXPECT_TRUE(userFiles().isEmpty()) << userFiles().join(",").toStdString();
    }

    // The slow rate keeps the transfer from finishing before the cancel reaches it.
    start(video(clipUrl("rate=20000"), 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reporter.pos > 0; }, 30000));
    job->cancel();
    const JobResult cancelled = waitForEnd();
    EXPECT_EQ(cancelled.status, JobResult::Status::Cancelled);
    EXPECT_EQ(cancelled.kind, CauseKind::Cancelled);
}

// What stops a download before its job starts is ours, or the page's.
TEST(DownloadTargetKinds, AFolderOrTitleThatCannotTakeTheFileIsLocal) {
    QTemporaryDir dir;
    QFile file(dir.path() + "/a-file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct {
        QString folder, title;
        CauseKind kind;
    } cases[] = {
        {dir.path(), "..", CauseKind::Local},
        {dir.path() + "/missing", "Clip", CauseKind::Local},
        {file.fileName(), "Clip", CauseKind::Local},
    };
    Quality mp4;
    mp4.name = "720p";
    mp4.container = "mp4";
    for (const auto &c : cases) {
        SCOPED_TRACE((c.folder + " / " + c.title).toStdString());
        try {
            DownloadTarget(c.folder, c.title, mp4);
            // Without this, a call that throws nothing would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const JobError &error) {
            EXPECT_EQ(error.kind(), c.kind) << error.what();
        }
    }
}

// The job's steps tell their phase as they start, each in turn; placing
// the result ends every job that gets one.
TEST(JobPhases, FollowTheStepsThatRun) {
    QTemporaryDir tmp, media;
    qputenv("TMPDIR", tmp.path().toUtf8());
    DemoSite site;
    ASSERT_TRUE(site.listen());
    ASSERT_TRUE(MakeClip(media.path() + "/clip.mp4", 2));
    site.addFile("/clip.mp4", media.path() + "/clip.mp4");
    // A row number depends on the kind: row 0 keeps a video as downloaded, yet converts for audio.
    const struct {
        const char *name;
        bool audio;
        int row;
        QList<JobPhase> phases;
    } cases[] = {
        {"kept as downloaded", false, 0, {JobPhase::Downloading, JobPhase::Placing}},
        {"converted", false, 2, {JobPhase::Downloading, JobPhase::Converting, JobPhase::Placing}},
        {"audio, normalised",
         true,
         0,
         // The tag step writes the result's tags.
         {JobPhase::Downloading, JobPhase::Converting, JobPhase::Normalising, JobPhase::Tagging,
          JobPhase::Placing}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder and reporter for each row keep the file name free and the phase list
        // empty at the start.
        QTemporaryDir user;
        PhaseReporter reporter;
        FfmpegRunner runner{reporter};
        DownloadRequest request;
        request.kind = c.audio ? DownloadKind::Audio : DownloadKind::Video;
        request.quality.url = (site.baseUrl() + "/clip.mp4").toUtf8();
        request.fileName = user.path() + "/Clip.MP4";
        request.folder = user.path();
        request.row = c.row;
        request.normalize = c.audio;
        request.audio = AudioOptions{};
        DownloadJob job(reporter, runner, request);
        // Must exist before start(), or a job that ends early would finish unseen.
        QSignalSpy ended(&job, &DownloadJob::finished);
        job.start();
        ASSERT_TRUE(ended.wait(60000));
        const JobResult result = ended.first().first().value<JobResult>();
        EXPECT_EQ(result.status, JobResult::Status::Done) << result.cause.toStdString();
        EXPECT_EQ(result.kind, CauseKind::None);
        EXPECT_EQ(reporter.phases, c.phases);
    }
    qunsetenv("TMPDIR");
}
