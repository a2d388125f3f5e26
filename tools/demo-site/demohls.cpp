/*
 * Builds a small HLS test set with ffmpeg and registers its files with the demo site. One
 * generated clip is cut several ways: plain segments, byte ranges in a single file, encrypted
 * segments and fragmented MP4. A master playlist lists the first two. The set is kept on disk and
 * reused, with the master playlist as the sign that it is complete, so that file has to remain the
 * last one written.
 */
#include "demohls.h"
#include "demoffmpeg.h"
#include "demosite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr int kSegments = 12;
// Twelve segments of half a second make a clip of 6 seconds; the clip's length and its key frame
// spacing both derive from these two values.
constexpr double kSegmentSeconds = 0.5;
// A fixed key and IV: the set is made for tests, not to keep anything secret.
const QByteArray kKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
const char *const kIv = "0f0e0d0c0b0a09080706050403020100";

bool Ffmpeg(const QStringList &args) {
    // A missing ffmpeg gives an empty path, which RunDemoFfmpeg turns into false. The fixed
    // options keep ffmpeg from waiting for an answer on the console.
    return RunDemoFfmpeg(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")),
                         QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} +
                             args);
}

bool Write(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    // A short write counts as failure, and the flush brings out errors that would otherwise stay
    // hidden in the buffer.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

QStringList Segmenting(const QString &work, const QStringList &extra, const QString &playlist) {
    // The streams are copied, not encoded again, so a segment can begin only at a key frame
    // already in clip.mp4. A list size of 0 keeps every segment in the playlist.
    return QStringList{"-i",
                       work + "/clip.mp4",
                       "-c",
                       "copy",
                       "-f",
                       "hls",
                       "-hls_time",
                       QString::number(kSegmentSeconds),
                       "-hls_list_size",
                       "0",
                       "-hls_playlist_type",
                       "vod"} +
           extra + QStringList{work + "/" + playlist};
}

bool Make(const QString &work) {
    const QString seconds = QString::number(kSegments * kSegmentSeconds);
    // A key frame at every segment's start, so that each is half a second.
    if (!Ffmpeg({"-f",
                 "lavfi",
                 "-i",
                 "testsrc=duration=" + seconds + ":rate=24:size=160x120",
                 "-f",
                 "lavfi",
                 "-i",
                 "sine=frequency=440:duration=" + seconds,
                 "-c:v",
                 "libx264",
                 "-preset",
                 "veryfast",
                 "-pix_fmt",
                 "yuv420p",
                 "-force_key_frames",
                 "expr:gte(t,n_forced*" + QString::number(kSegmentSeconds) + ")",
                 "-c:a",
                 "aac",
                 "-shortest",
                 work + "/clip.mp4"}))
        return false;
    const QString keyInfo = work + "/keyinfo";
    // Each step runs only if the one before succeeded. The key info file names the key's address
    // for the playlist, its path on disk and the IV; it is deleted after use so that it is not
    // published with the set, while key.bin stays because players fetch it.
    return Ffmpeg(Segmenting(work, {"-hls_segment_filename", work + "/s%d.ts"}, "index.m3u8")) &&
           Ffmpeg(Segmenting(work, {"-hls_flags", "single_file"}, "all.m3u8")) &&
           QFile::rename(work + "/all.m3u8", work + "/ranges.m3u8") &&
           Write(work + "/key.bin", kKey) &&
           Write(keyInfo, "key.bin\n" + (work + "/key.bin").toUtf8() + "\n" + kIv + "\n") &&
           Ffmpeg(Segmenting(
               work, {"-hls_key_info_file", keyInfo, "-hls_segment_filename", work + "/e%d.ts"},
               "aes.m3u8")) &&
           QFile::remove(keyInfo) &&
           Ffmpeg(Segmenting(work,
                             {"-hls_segment_type", "fmp4", "-hls_fmp4_init_filename", "init.mp4",
                              "-hls_segment_filename", work + "/f%d.m4s"},
                             "fmp4.m3u8")) &&
           Write(work + "/master.m3u8", "#EXTM3U\n"
                                        "#EXT-X-STREAM-INF:BANDWIDTH=300000,RESOLUTION=160x120,"
                                        "CODECS=\"avc1.64000c,mp4a.40.2\"\n"
                                        "index.m3u8\n"
                                        "#EXT-X-STREAM-INF:BANDWIDTH=200000,RESOLUTION=160x120\n"
                                        "ranges.m3u8\n");
}

} // namespace

QString DemoHlsSetPath() {
    return QStringLiteral("/hlsset");
}

int DemoHlsSetSegments() {
    return kSegments;
}

double DemoHlsSetSeconds() {
    return kSegments * kSegmentSeconds;
}

QByteArray DemoLivePlaylist() {
    // There is no end marker, so a player treats the list as live and keeps reloading it. The
    // names are relative and match the first two plain segments of the set.
    return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n"
           "#EXTINF:0.5,\ns0.ts\n#EXTINF:0.5,\ns1.ts\n";
}

bool DemoSite::prepareHlsSet(const QString &dir) {
    const QString target = QDir(dir).absolutePath();
    if (!QFileInfo::exists(target + "/master.m3u8")) {
        // Made aside and renamed whole, so a reader never sees half of it.
        const QString work =
            target + "." + QString::number(QCoreApplication::applicationPid()) + ".part";
        // Clears what an interrupted run with the same process id may have left behind.
        QDir(work).removeRecursively();
        // The rename also fails when another process has put its set in place first. The work
        // folder is then removed, and the check below accepts the set that is there.
        if (!QDir().mkpath(work) || !Make(work) || !QDir().rename(work, target))
            QDir(work).removeRecursively();
    }
    if (!QFileInfo::exists(target + "/master.m3u8"))
        return false;
    // Each file is served under its own name, such as /hlsset/s0.ts, so the relative names inside
    // the playlists resolve.
    for (const QFileInfo &file : QDir(target).entryInfoList(QDir::Files))
        addFile(DemoHlsSetPath() + "/" + file.fileName(), file.absoluteFilePath());
    return true;
}
