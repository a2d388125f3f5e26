// Album gain: ten MP3 tracks of three minutes each measured as one album
// and tagged (album ReplayGain, as FinishAlbum does it in the queue) against
// loudgain -a tagging copies of the same files; the album gains must agree.
#include "benchsupport.h"
#include "core/canceltoken.h"
#include "pipelines/albumfinish.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

constexpr int kTracks = 10;
constexpr int kSeconds = 180;

bool run(const QString &program, const QStringList &args, QByteArray *out = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAll().constData());
        return false;
    }
    if (out)
        *out = process.readAll();
    return true;
}

double albumGainTag(const QString &file) {
    QByteArray out;
    run("ffprobe",
        {"-v", "error", "-show_entries", "format_tags=REPLAYGAIN_ALBUM_GAIN", "-of",
         "default=nw=1:nk=1", file},
        &out);
    return QString::fromUtf8(out).trimmed().section(' ', 0, 0).toDouble();
}

double peakMib(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QStringList ours, theirs;
    for (int i = 0; i < kTracks; ++i) {
        // Each track its own tone and level, with a little noise.
        const QString file = dir.path() + QString("/track%1.mp3").arg(i);
        const QString source =
            QString("sine=f=%1:d=%2,volume=%3dB").arg(220 + 55 * i).arg(kSeconds).arg(-2 * i);
        if (!run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", source, "-ac", "2", "-ar",
                            "44100", "-c:a", "libmp3lame", "-b:a", "192k", file}))
            return 1;
        const QString copy = dir.path() + QString("/copy%1.mp3").arg(i);
        QFile::copy(file, copy);
        ours << file;
        theirs << copy;
    }

    AlbumWork work;
    work.files = ours;
    work.total = kTracks;
    for (int i = 1; i <= kTracks; ++i)
        work.numbers << i;
    work.tags = false;
    work.replayGain = true;
    work.ffmpeg = "ffmpeg";
    std::atomic_bool cancelled{false};
    QElapsedTimer clock;
    clock.start();
    const AlbumOutcome outcome = FinishAlbum(work, cancelled);
    const double oursSeconds = double(clock.nsecsElapsed()) / 1e9;
    const double oursRss = peakMib(RUSAGE_SELF);

    clock.restart();
    if (!run("loudgain", QStringList{"-a", "-s", "i", "-q"} + theirs))
        return 1;
    const double theirSeconds = double(clock.nsecsElapsed()) / 1e9;
    const double gainApart = std::abs(albumGainTag(ours.first()) - albumGainTag(theirs.first()));
    std::printf("%s\n", qPrintable(outcome.summary));
    std::printf("album gain apart from loudgain's: %.3f dB\n", gainApart);

    const double ratio = oursSeconds / theirSeconds;
    PrintBenchResult(QJsonObject{
        {"benchmark", "album"},
        {"figure",
         QString("album gain of %1 MP3 tracks of %2 min").arg(kTracks).arg(kSeconds / 60)},
        {"ours", QString::number(oursSeconds, 'f', 2).toDouble()},
        {"reference", QString::number(theirSeconds, 'f', 2).toDouble()},
        {"unit", "s"},
        {"reference_tool", "loudgain -a -s i"},
        {"ratio", QString::number(ratio, 'f', 2).toDouble()},
        {"target", "<= 1"},
        {"met", ratio <= 1.0 && gainApart <= 0.1},
        {"peak_rss_mib", QString::number(oursRss, 'f', 1).toDouble()},
        {"reference_peak_rss_mib", QString::number(peakMib(RUSAGE_CHILDREN), 'f', 1).toDouble()},
        {"note", QString("album gain %1 dB apart from loudgain's").arg(gainApart, 0, 'f', 3)},
    });
    return 0;
}
