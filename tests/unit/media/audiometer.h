#pragma once

// Independent checks of an audio file: ffmpeg makes the fixtures and, with
// its ebur128 filter, measures what our code produced.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>

inline QByteArray RunMediaTool(const QString &program, const QStringList &args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    process.waitForFinished(120000);
    return process.readAll();
}

// A clip from a lavfi source (44100 Hz stereo unless the codec options say
// otherwise), written with the given codec options.
inline void MakeClip(const QString &path, const QString &source, const QStringList &codec) {
    RunMediaTool("ffmpeg", QStringList{"-hide_banner", "-nostats", "-v", "error", "-y", "-f",
                                       "lavfi", "-i", source, "-ar", "44100", "-ac", "2"} +
                               codec + QStringList{path});
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
}

struct Loudness {
    double integrated = NAN; // LUFS
    double truePeak = NAN;   // dBTP
};

// ffmpeg's own EBU R128 meter, with true peak.
inline Loudness MeasureLoudness(const QString &path) {
    const QString out =
        QString::fromUtf8(RunMediaTool("ffmpeg", {"-hide_banner", "-nostats", "-i", path, "-af",
                                                  "ebur128=peak=true", "-f", "null", "-"}));
    const qsizetype summary = out.lastIndexOf("Summary:");
    const QString tail = out.mid(summary);
    Loudness found;
    const auto i = QRegularExpression(R"(I:\s+(-?[0-9.]+) LUFS)").match(tail);
    const auto tp = QRegularExpression(R"(Peak:\s+(-?[0-9.]+|-inf) dBFS)").match(tail);
    if (summary >= 0 && i.hasMatch())
        found.integrated = i.captured(1).toDouble();
    if (summary >= 0 && tp.hasMatch())
        found.truePeak = tp.captured(1).toDouble();
    return found;
}

// The decoded samples, 16-bit interleaved, as ffmpeg decodes them.
inline QByteArray DecodedSamples(const QString &path) {
    return RunMediaTool("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a", "-f", "s16le",
                                   "-acodec", "pcm_s16le", "-"});
}

// One tag of the file as ffprobe reads it (container or first audio stream).
inline QString ProbeTag(const QString &path, const QString &name) {
    const QString format =
        QString::fromUtf8(
            RunMediaTool("ffprobe", {"-v", "error", "-show_entries", "format_tags=" + name, "-of",
                                     "default=nw=1:nk=1", path}))
            .trimmed();
    if (!format.isEmpty())
        return format;
    return QString::fromUtf8(
               RunMediaTool("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                        "stream_tags=" + name, "-of", "default=nw=1:nk=1", path}))
        .trimmed();
}
