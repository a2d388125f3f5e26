/*
 * Fills a cache folder with clips, a poster, an HLS set and chapter clips that ffmpeg makes from
 * generated picture and tone, and registers the results as served files. The prepare methods
 * create the folder, look ffmpeg up and call helpers that return at once when their target exists.
 * Otherwise a helper writes under a name with the process ID and renames the result into place.
 * Success means that the target exists at the end, whichever process made it. A file is registered
 * only after its helper succeeded, and the first failure ends the method with false.
 */
#include "demoffmpeg.h"
#include "demosite.h"
#include "extrapages.h"
#include "otherpages.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// One clip to encode. The name serves both as the file name in the cache folder and in the served
// path, and size must have the WIDTHxHEIGHT form that testsrc takes. The format goes to ffmpeg's
// -f, which is needed because the output is first written under a name ending in .part, from which
// ffmpeg could not tell the container.
struct Clip {
    const char *name;
    const char *format;
    QStringList codecs;
    const char *size;
};

// Three seconds of test picture and a 440 Hz tone per container.
const Clip Clips[] = {
    {"clip.mp4",
     "mp4",
     {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-movflags",
      "+faststart"},
     "320x240"},
    {"clip.webm", "webm", {"-c:v", "libvpx", "-b:v", "300k", "-c:a", "libvorbis"}, "320x240"},
    {"clip.flv", "flv", {"-c:v", "flv1", "-c:a", "libmp3lame", "-ar", "44100"}, "320x240"},
    {"clip.3gp", "3gp", {"-c:v", "h263", "-c:a", "aac", "-ar", "22050", "-ac", "1"}, "176x144"},
};

// The larger source of the HTML5 page (its other two are clip.mp4 and clip.webm).
const Clip Html5Clip = {"clip360.mp4",
                        "mp4",
                        {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a",
                         "aac", "-movflags", "+faststart"},
                        "640x360"};

// In process 4242, clip.mp4 is first written as clip.mp4.4242.part. The suffix tells processes
// apart, not threads of one process.
QString OwnSuffix() {
    return QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".part");
}

// The arguments up to and including the inputs: input 0 is the picture, input 1 the tone. Callers
// append the output options and then the output file, as ffmpeg applies options to the file named
// next. With -y a partial file left by an earlier run is overwritten without a question, and
// -nostdin keeps ffmpeg off the console.
QStringList Sources(const char *size) {
    return {"-nostdin",
            "-hide_banner",
            "-loglevel",
            "error",
            "-y",
            "-f",
            "lavfi",
            "-i",
            QStringLiteral("testsrc=duration=3:rate=25:size=") + QLatin1String(size),
            "-f",
            "lavfi",
            "-i",
            "sine=frequency=440:duration=3"};
}

// Makes the clip in dir unless it is there.
bool PrepareClip(const QString &ffmpeg, const QString &dir, const Clip &clip) {
    const QString target = QDir(dir).filePath(QLatin1String(clip.name));
    if (QFileInfo::exists(target))
        return true;
    // Written under a name of this process's own, so an interrupted run
    // leaves no half clip that a later run would keep, and several processes
    // filling one cache never write the same file.
    const QString partial = target + QLatin1Char('.') + OwnSuffix();
    QStringList args = Sources(clip.size);
    // Without -shortest the output would run as long as the longer of the two encoded streams.
    args << clip.codecs << "-shortest"
         << "-f" << QLatin1String(clip.format) << partial;
    // Another process may have finished the same clip meanwhile.
    if (!RunDemoFfmpeg(ffmpeg, args) || !QFile::rename(partial, target))
        QFile::remove(partial);
    // QFile::rename does not replace an existing file, so a process that finishes second drops its
    // own partial and still reports success here.
    return QFileInfo::exists(target);
}

// The HTML5 page's poster: one frame of the test picture, larger than a
// cover is kept, so that its scaling shows.
bool PreparePoster(const QString &ffmpeg, const QString &dir) {
    const QString target = QDir(dir).filePath(DemoHtml5Poster());
    if (QFileInfo::exists(target))
        return true;
    const QString partial = target + QLatin1Char('.') + OwnSuffix();
    // The source has no duration and would run without end; -frames:v 1 stops it after one
    // picture. The mjpeg format writes that one frame as a plain JPEG file.
    const QStringList args = {
        "-nostdin", "-hide_banner",          "-loglevel", "error", "-y", "-f",    "lavfi",
        "-i",       "testsrc=size=1600x900", "-frames:v", "1",     "-f", "mjpeg", partial};
    if (!RunDemoFfmpeg(ffmpeg, args) || !QFile::rename(partial, target))
        QFile::remove(partial);
    return QFileInfo::exists(target);
}

// The HLS page's playlists and segments: a master playlist and one folder per
// variant, made aside and renamed in whole, so a reader never sees half of it.
bool PrepareHls(const QString &ffmpeg, const QString &target) {
    // The master playlist stands for the whole folder: it is written last and the folder appears
    // under its final name in one rename, so its presence means that the variants are there too.
    if (QFileInfo::exists(target + QStringLiteral("/master.m3u8")))
        return true;
    const QString work = target + QLatin1Char('.') + OwnSuffix();
    // Process IDs come round again, so a folder of this name may be left from an interrupted run;
    // its old segments must not mix with the new ones.
    QDir(work).removeRecursively();
    bool ok = QDir().mkpath(work);
    // Paired by index with DemoHlsVariants(), which must therefore hold no more than two names; a
    // further variant needs a size here as well.
    const char *const sizes[] = {"640x360", "320x240"};
    const QStringList variants = DemoHlsVariants();
    for (int i = 0; ok && i < variants.size(); ++i) {
        const QString folder = work + QLatin1Char('/') + variants[i];
        // A key frame every second, so that each segment is one second long.
        ok = QDir().mkpath(folder) &&
             RunDemoFfmpeg(ffmpeg, Sources(sizes[i]) << "-c:v"
                                                     << "libx264"
                                                     << "-preset"
                                                     << "veryfast"
                                                     << "-pix_fmt"
                                                     << "yuv420p"
                                                     << "-g"
                                                     << "25"
                                                     << "-c:a"
                                                     << "aac"
                                                     << "-shortest"
                                                     << "-f"
                                                     << "hls"
                                                     << "-hls_time"
                                                     << "1"
                                                     << "-hls_list_size"
                                                     << "0"
                                                     << "-hls_playlist_type"
                                                     << "vod"
                                                     << "-hls_segment_filename"
                                                     << folder + QStringLiteral("/s%d.ts")
                                                     << folder + QStringLiteral("/index.m3u8"));
    }
    QFile master(work + QStringLiteral("/master.m3u8"));
    // The master is not even opened when a variant failed. The flush matters because write() may
    // only fill a buffer, and a full disk would otherwise go unnoticed until after this check.
    ok = ok && master.open(QIODevice::WriteOnly) && master.write(DemoHlsMaster()) > 0 &&
         master.flush();
    // Closed before the rename, since Windows does not rename a folder while a file in it is open.
    master.close();
    // The rename does not replace a folder that is already there, so when another process was
    // first, this copy is removed and the check below finds the other one.
    if (!ok || !QDir().rename(work, target))
        QDir(work).removeRecursively();
    return QFileInfo::exists(target + QStringLiteral("/master.m3u8"));
}

// ffmpeg's metadata file for the chapter clips; the titles need no escapes.
QByteArray ChapterMetadata() {
    QByteArray text = ";FFMETADATA1\ntitle=" + DemoSubtitlesTitle().toUtf8() + "\n";
    const QStringList titles = DemoChapterTitles();
    // Times are in milliseconds, as TIMEBASE says. With three titles of two seconds each the
    // chapters run 0 to 2000, 2000 to 4000 and 4000 to 6000, each one ending where the next
    // starts.
    for (int i = 0; i < titles.size(); ++i)
        text += "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" +
                QByteArray::number(i * kDemoChapterSeconds * 1000) +
                "\nEND=" + QByteArray::number((i + 1) * kDemoChapterSeconds * 1000) +
                "\ntitle=" + titles[i].toUtf8() + "\n";
    return text;
}

// A clip with chapters of its own, its chapters and title taken from the
// metadata file with -map_metadata; a key frame every second, so that a cut
// at key frames falls on each chapter's start.
bool PrepareChapterClip(const QString &ffmpeg, const QString &dir, const QString &name) {
    const QString target = QDir(dir).filePath(name);
    if (QFileInfo::exists(target))
        return true;
    const QString partial = target + QLatin1Char('.') + OwnSuffix();
    // Built on the partial name, so it too belongs to this process alone.
    const QString metadata = partial + QStringLiteral(".txt");
    QFile file(metadata);
    // ffmpeg reads this file from another process, so the text must have left the buffer before
    // the run starts.
    bool ok = file.open(QIODevice::WriteOnly) && file.write(ChapterMetadata()) > 0 && file.flush();
    file.close();
    // The clip is just as long as its chapters together: 3 titles of 2 seconds make 6 seconds.
    const int seconds = int(DemoChapterTitles().size()) * kDemoChapterSeconds;
    const QString length = QString::number(seconds);
    // The -map numbers follow the order of the inputs: 0 is the picture, 1 the tone and 2 the
    // metadata file. An input added or moved means changing all four of the map options. At 25
    // frames a second, -g 25 gives the key frame every second.
    ok = ok && RunDemoFfmpeg(ffmpeg, {"-nostdin",
                                      "-hide_banner",
                                      "-loglevel",
                                      "error",
                                      "-y",
                                      "-f",
                                      "lavfi",
                                      "-i",
                                      "testsrc=duration=" + length + ":rate=25:size=320x240",
                                      "-f",
                                      "lavfi",
                                      "-i",
                                      "sine=frequency=440:duration=" + length,
                                      "-f",
                                      "ffmetadata",
                                      "-i",
                                      metadata,
                                      "-map",
                                      "0:v",
                                      "-map",
                                      "1:a",
                                      "-map_metadata",
                                      "2",
                                      "-map_chapters",
                                      "2",
                                      "-c:v",
                                      "libx264",
                                      "-preset",
                                      "veryfast",
                                      "-pix_fmt",
                                      "yuv420p",
                                      "-g",
                                      "25",
                                      "-c:a",
                                      "aac",
                                      "-shortest",
                                      "-f",
                                      name.endsWith(QLatin1String(".mkv")) ? "matroska" : "mp4",
                                      partial});
    // Removed whether the run succeeded or not, as only ffmpeg needed it.
    QFile::remove(metadata);
    if (!ok || !QFile::rename(partial, target))
        QFile::remove(partial);
    return QFileInfo::exists(target);
}

} // namespace

// Lists just the clips of the Clips table, which are those prepareMedia() makes; the HTML5 clip,
// the HLS set and the chapter clips are left out.
QStringList DemoSite::mediaNames() {
    QStringList names;
    for (const Clip &clip : Clips)
        names << QString::fromLatin1(clip.name);
    return names;
}

bool DemoSite::prepareMedia(const QString &dir) {
    if (!QDir().mkpath(dir))
        return false;
    // Empty when no ffmpeg is found. That matters only if a clip has to be made, because
    // PrepareClip returns before using the path when the clip is already in the folder.
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    for (const Clip &clip : Clips) {
        if (!PrepareClip(ffmpeg, dir, clip))
            return false;
        // Registered one by one, so if a later clip fails, the earlier ones stay served although
        // the method returns false.
        addFile(mediaPath(QLatin1String(clip.name)), QDir(dir).filePath(QLatin1String(clip.name)));
    }
    return true;
}

bool DemoSite::prepareYtdlpMedia(const QString &dir) {
    if (!QDir().mkpath(dir))
        return false;
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString hls = QDir(dir).filePath(QStringLiteral("hls"));
    // All three must be ready before anything is registered, so on failure this method adds no
    // path at all.
    if (!PrepareClip(ffmpeg, dir, Html5Clip) || !PreparePoster(ffmpeg, dir) ||
        !PrepareHls(ffmpeg, hls))
        return false;
    // The file was made under Html5Clip.name but is looked up by DemoHtml5Clip(), so the two must
    // give the same name.
    addFile(mediaPath(DemoHtml5Clip()), QDir(dir).filePath(DemoHtml5Clip()));
    addFile(mediaPath(DemoHtml5Poster()), QDir(dir).filePath(DemoHtml5Poster()));
    QDirIterator it(hls, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The path is taken relative to dir, not to the hls folder, so that "hls/" stays in the
        // address: dir/hls/master.m3u8 is served at mediaPath("hls/master.m3u8"). The playlists
        // can then refer to their neighbours by relative names.
        addFile(mediaPath(QDir(dir).relativeFilePath(file)), file);
    }
    return true;
}

bool DemoSite::prepareExtrasMedia(const QString &dir) {
    if (!QDir().mkpath(dir))
        return false;
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    for (const QString &name : DemoChapterClips()) {
        if (!PrepareChapterClip(ffmpeg, dir, name))
            return false;
        addFile(mediaPath(name), QDir(dir).filePath(name));
    }
    // The page and its subtitles are added last, once both sources it names are in place.
    addPage(DemoSubtitlesPath(), DemoSubtitlesPage());
    for (const QString &language : DemoSubtitleLanguages())
        addPage(DemoSubtitlePath(language), DemoSubtitleVtt(language), "text/vtt; charset=utf-8");
    return true;
}
