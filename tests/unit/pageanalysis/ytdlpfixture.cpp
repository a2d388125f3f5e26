/*
 * Makes small media with ffmpeg, serves it with a few HTML pages from a MediaServer, and runs
 * yt-dlp jobs to their end for the tests. ServeYtdlpSite gets the media folder first, then starts
 * the server, then adds the routes; the routes need a listening server because the Referer they
 * demand is built from its base address. The media folder is kept between runs and shared by test
 * processes, while RunToEnd turns a signal-driven job into a plain call by running a local event
 * loop.
 */
#include "ytdlpfixture.h"

#include "mediacheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <csignal>

namespace {

// The /media/ addresses here must match the file names MakeMedia writes, since ServeYtdlpPages
// derives its routes from those names.
const QByteArray kHtml5Page = R"(<!DOCTYPE html>
<html><head><title>Test Card: Sources &amp; Tone</title></head><body>
<video controls>
<source src="/media/clip360.mp4" type='video/mp4; codecs="avc1.42E01E, mp4a.40.2"' res="360" label="360p">
<source src="/media/clip240.mp4" type='video/mp4; codecs="avc1.42E01E, mp4a.40.2"' res="240" label="240p">
<source src="/media/clip120.webm" type='video/webm; codecs="vp8, vorbis"' res="120" label="120p">
</video></body></html>
)";

const QByteArray kHlsPage = R"(<!DOCTYPE html>
<html><head><title>HLS Test Card</title></head><body>
<video controls src="/media/hls/master.m3u8"></video>
</body></html>
)";

// The variant addresses are relative to the playlist: v360/index.m3u8 resolves to
// /media/hls/v360/index.m3u8, which is where Segment puts it.
const QByteArray kMaster = R"(#EXTM3U
#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360,CODECS="avc1.42e01e,mp4a.40.2"
v360/index.m3u8
#EXT-X-STREAM-INF:BANDWIDTH=400000,RESOLUTION=320x240,CODECS="avc1.42e01e,mp4a.40.2"
v240/index.m3u8
)";

// An og:video page: yt-dlp answers with the one address, no formats list.
const QByteArray kOgPage = R"(<!DOCTYPE html>
<html><head><title>OG Card</title>
<meta property="og:video" content="/media/clip240.mp4">
</head><body>A page that names its video in a meta tag.</body></html>
)";

// A picture-only variant whose sound comes in tracks named in two scripts;
// yt-dlp makes the second's id "hls-aud-日本語__TV_!", which its own -f would misread.
const QByteArray kTracksPage = R"(<!DOCTYPE html>
<html><head><title>Tracks Card</title></head><body>
<video controls src="/media/hls/tracks.m3u8"></video>
</body></html>
)";

// Both tracks point at the same aonly playlist, so only their names, languages and default flags
// tell them apart.
const QByteArray kTracksMaster = R"(#EXTM3U
#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID="aud",NAME="Français",LANGUAGE="fr",DEFAULT=YES,AUTOSELECT=YES,URI="aonly/index.m3u8"
#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID="aud",NAME="日本語 (TV)!",LANGUAGE="ja",URI="aonly/index.m3u8"
#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360,CODECS="avc1.42e01e,mp4a.40.2",AUDIO="aud"
vonly/index.m3u8
)";

// Two players, the HLS one first: yt-dlp answers with a playlist.
const QByteArray kTwoPage = R"(<!DOCTYPE html>
<html><head><title>Two Cards</title></head><body>
<video controls src="/media/hls/master.m3u8"></video>
<video controls src="/media/clip240.mp4"></video>
</body></html>
)";

bool Ffmpeg(const QStringList &args) {
    return RunProgram(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
}

// Cuts a clip into HLS segments without re-encoding. A list size of 0 keeps every segment in the
// playlist; ffmpeg would otherwise keep just the last few. The mkpath call also creates the hls
// folder itself, which the master playlists need.
bool Segment(const QString &dir, const QString &clip, const QString &variant) {
    const QString out = dir + "/hls/" + variant;
    return QDir().mkpath(out) &&
           Ffmpeg({"-i", dir + "/" + clip, "-c", "copy", "-f", "hls", "-hls_time", "1",
                   "-hls_list_size", "0", "-hls_segment_filename", out + "/s%d.ts",
                   out + "/index.m3u8"});
}

// The flush matters because QFile buffers: without it a full disk could go unnoticed until the
// file closes.
bool WriteFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// The chain stops at the first failure, and its order counts. Segment must have created hls/
// before master.m3u8 is opened, video.mp4 and audio.m4a must exist before they are segmented, and
// tracks.m3u8 comes last because YtdlpMediaDir takes its presence to mean that the folder is
// complete.
bool MakeMedia(const QString &dir) {
    QFile master(dir + "/hls/master.m3u8");
    return MakeClip(dir + "/clip360.mp4", 1, "640x360") &&
           MakeClip(dir + "/clip240.mp4", 1, "320x240") &&
           MakeClip(dir + "/clip120.webm", 1, "160x120") && Segment(dir, "clip360.mp4", "v360") &&
           Segment(dir, "clip240.mp4", "v240") && master.open(QIODevice::WriteOnly) &&
           master.write(kMaster) == kMaster.size() && master.flush() &&
           Ffmpeg({"-i", dir + "/clip360.mp4", "-an", "-c", "copy", dir + "/video.mp4"}) &&
           Ffmpeg({"-i", dir + "/clip360.mp4", "-vn", "-c", "copy", dir + "/audio.m4a"}) &&
           Ffmpeg({"-i", dir + "/clip360.mp4", "-vn", "-c:a", "libopus", "-b:a", "48k",
                   dir + "/audio.webm"}) &&
           Segment(dir, "video.mp4", "vonly") && Segment(dir, "audio.m4a", "aonly") &&
           WriteFile(dir + "/hls/tracks.m3u8", kTracksMaster);
}

} // namespace

QString YtdlpMediaDir() {
    const QString dir = QStringLiteral(TAVRIX_BINARY_DIR "/tests/ytdlp-media2");
    // Only this file's existence is checked, so a folder from an earlier run is reused even after
    // MakeMedia has changed; new content needs another folder name or the old folder deleted.
    const QString last = dir + "/hls/tracks.m3u8"; // the last file made
    if (QFileInfo::exists(last))
        return dir;
    // Made aside and renamed in whole, so test processes running side by
    // side never see half a folder.
    QDir().mkpath(QFileInfo(dir).path());
    // The temporary folder lies beside the final one, so the rename stays within one file system.
    QTemporaryDir work(dir + "-XXXXXX");
    if (!work.isValid() || !MakeMedia(work.path()))
        return {};
    // If another process got there first, the rename fails, work deletes its own copy, and the
    // check below accepts the other's folder.
    if (QDir().rename(work.path(), dir))
        work.setAutoRemove(false);
    return QFileInfo::exists(last) ? dir : QString();
}

static bool ServeYtdlpPages(MediaServer &server, const QString &mediaDir) {
    const QByteArray html = "text/html; charset=utf-8";
    server.add("/html5.html", {kHtml5Page, html, {}, {}, 0});
    server.add("/hls.html", {kHlsPage, html, {}, {}, 0});
    server.add("/og.html", {kOgPage, html, {}, {}, 0});
    server.add("/tracks.html", {kTracksPage, html, {}, {}, 0});
    server.add("/two.html", {kTwoPage, html, {}, {}, 0});
    QDirIterator it(mediaDir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // The path below mediaDir is kept in the route: hls/v360/s0.ts is served as
        // /media/hls/v360/s0.ts.
        const QString file = it.next();
        if (!server.addFile("/media/" + QDir(mediaDir).relativeFilePath(file), file))
            return false;
    }
    const QByteArray referer = server.base().toUtf8() + "/watch?v=standin0001";
    for (const char *name : {"video.mp4", "audio.m4a", "audio.webm", "clip360.mp4"}) {
        QFile f(mediaDir + "/" + name);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        // The QByteArray makes this a comparison of text; two plain char pointers would be
        // compared by address.
        const QString path =
            name == QByteArray("clip360.mp4") ? "/bigsite/whole.mp4" : QString("/bigsite/") + name;
        server.add(path, {f.readAll(), "video/mp4", "referer", referer, 0});
    }
    return true;
}

QString ServeYtdlpSite(MediaServer &server) {
    const QString media = YtdlpMediaDir();
    if (media.isEmpty() || !server.listen() || !ServeYtdlpPages(server, media))
        return {};
    return media;
}

QString StandinProgram() {
    return QStringLiteral(TAVRIX_SOURCE_DIR "/tests/unit/pageanalysis/fixtures/ytdlp-standin.sh");
}

// The old value is read in the initialisers, before the body overwrites it. Just the name's
// pointer is kept, so the name must outlive the object, as a string literal does.
ScopedEnv::ScopedEnv(const char *name, const QByteArray &value)
    : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    qputenv(name, value);
}

// had_ separates a variable that was unset from one that was set but empty, as qgetenv returns an
// empty array for both. Two objects for the same name in one scope unwind correctly, since they
// are destroyed in reverse order.
ScopedEnv::~ScopedEnv() {
    if (had_)
        qputenv(name_, old_);
    else
        qunsetenv(name_);
}

namespace {

// Connects before starting, so no result is missed. The job should emit its signal after start()
// has returned: a quit() that comes before exec() does not end the loop, which would then turn
// until the limit.
template <typename Job, typename Result, typename Start>
Result RunToEnd(Job &job, void (Job::*signal)(const Result &), Start start, int limitMs) {
    Result result;
    // Stays in the result only if the timer ends the loop, so a timeout can be told from the job's
    // own failures.
    result.cause = QStringLiteral("the test's time limit ended the wait");
    QEventLoop loop;
    const QMetaObject::Connection c = QObject::connect(&job, signal, &loop, [&](const Result &r) {
        result = r;
        loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    start();
    loop.exec();
    // After a timeout the job may still be running; a late signal must not write to locals that
    // are gone.
    QObject::disconnect(c);
    return result;
}

} // namespace

YtdlpExtractResult RunExtract(YtdlpExtract &job, const QString &url, int limitMs) {
    return RunToEnd(
        job, &YtdlpExtract::finished, [&] { job.start(url); }, limitMs);
}

YtdlpDownloadResult RunDownload(YtdlpDownload &job, const YtdlpDownload::Request &request,
                                int limitMs) {
    return RunToEnd(
        job, &YtdlpDownload::finished, [&] { job.start(request); }, limitMs);
}

// Standard error is forwarded so that a failing tool's message shows in the test output. A program
// that cannot start, runs over 60 seconds or crashes counts as a failure, like a non-zero exit
// code.
bool RunProgram(const QString &program, const QStringList &args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool EndsSoon(pid_t pid) {
    for (int i = 0; i < 100; ++i) {
        // Signal 0 sends nothing and just asks whether the process exists. A zombie still exists
        // until it is reaped, hence the polling: 100 tries 20 ms apart make the two seconds.
        if (::kill(pid, 0) != 0)
            return true;
        QThread::msleep(20);
    }
    return false;
}
