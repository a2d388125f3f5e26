#include "demosite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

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

} // namespace

QStringList DemoSite::mediaNames() {
    QStringList names;
    for (const Clip &clip : Clips)
        names << QString::fromLatin1(clip.name);
    return names;
}

bool DemoSite::prepareMedia(const QString &dir) {
    if (!QDir().mkpath(dir))
        return false;
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    for (const Clip &clip : Clips) {
        const QString name = QString::fromLatin1(clip.name);
        const QString target = QDir(dir).filePath(name);
        if (!QFileInfo::exists(target)) {
            if (ffmpeg.isEmpty())
                return false;
            // Written under a name of this process's own, so an interrupted
            // run leaves no half clip that a later run would keep, and several
            // processes filling one cache never write the same file.
            const QString partial = target + QLatin1Char('.') +
                                    QString::number(QCoreApplication::applicationPid()) +
                                    QStringLiteral(".part");
            QStringList args = {"-nostdin",
                                "-hide_banner",
                                "-loglevel",
                                "error",
                                "-y",
                                "-f",
                                "lavfi",
                                "-i",
                                QStringLiteral("testsrc=duration=3:rate=25:size=") +
                                    QLatin1String(clip.size),
                                "-f",
                                "lavfi",
                                "-i",
                                "sine=frequency=440:duration=3"};
            args << clip.codecs << "-shortest"
                 << "-f" << QLatin1String(clip.format) << partial;
            QProcess run;
            run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            run.start(ffmpeg, args);
            const bool ok = run.waitForFinished(120000) &&
                            run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
            if (!ok) {
                run.kill();
                run.waitForFinished();
                QFile::remove(partial);
                return false;
            }
            // Another process may have finished the same clip meanwhile.
            if (!QFile::rename(partial, target)) {
                QFile::remove(partial);
                if (!QFileInfo::exists(target))
                    return false;
            }
        }
        addFile(mediaPath(name), target);
    }
    return true;
}
