/*
 * Runs the ffprobe and ffmpeg command-line tools as child processes so that tests can make small
 * clips and inspect media files. ProbeMedia turns ffprobe's JSON into an object that the stream
 * lookups walk, and a failed probe becomes an empty object, so a lookup on it finds nothing. Every
 * call blocks until its tool ends or the time limit runs out.
 */
#include "mediacheck.h"

#include <QJsonDocument>
#include <QProcess>

QJsonObject ProbeMedia(const QString &path) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_format", "-show_streams", "-show_chapters", "-of",
                            "json", path});
    // A tool that cannot be started also ends the wait with false.
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
}

QJsonObject FirstStream(const QJsonObject &probe, const QString &type) {
    for (const QJsonValue &stream : probe.value("streams").toArray())
        if (stream.toObject().value("codec_type").toString() == type)
            return stream.toObject();
    return {};
}

QSize AttachedPicture(const QString &path) {
    for (const QJsonValue &value : ProbeMedia(path).value("streams").toArray()) {
        const QJsonObject stream = value.toObject();
        // A missing key reads as 0, so streams without a disposition are passed over.
        if (stream.value("disposition").toObject().value("attached_pic").toInt() == 1)
            return {stream.value("width").toInt(), stream.value("height").toInt()};
    }
    return {};
}

bool MakeClip(const QString &path, int seconds, const QString &size) {
    const QString d = QString::number(seconds);
    QStringList args = {"-v",
                        "error",
                        "-y",
                        "-f",
                        "lavfi",
                        "-i",
                        "testsrc=d=" + d + ":s=" + size + ":r=25",
                        "-f",
                        "lavfi",
                        "-i",
                        "sine=f=440:d=" + d + ":r=44100"};
    // The match is case-sensitive, and other endings get H.264 with AAC. For .3gp the picture is
    // scaled to 176x144 whatever size was asked for, as H.263 takes only a few fixed sizes.
    if (path.endsWith(".webm"))
        args << "-c:v"
             << "libvpx"
             << "-c:a"
             << "libvorbis";
    else if (path.endsWith(".flv"))
        args << "-c:v"
             << "flv"
             << "-c:a"
             << "mp3"
             << "-ar"
             << "44100";
    else if (path.endsWith(".3gp"))
        args << "-c:v"
             << "h263"
             << "-s"
             << "176x144"
             << "-c:a"
             << "aac"
             << "-ar"
             << "8000"
             << "-ac"
             << "1";
    else
        args << "-c:v"
             << "libx264"
             << "-preset"
             << "ultrafast"
             << "-pix_fmt"
             << "yuv420p"
             << "-c:a"
             << "aac";
    // ffmpeg applies options to the next file named, so the output path comes last.
    args << "-shortest" << path;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", args);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}
