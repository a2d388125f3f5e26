// Album gain: the MP3 tracks bench/album made, measured as one album and
// tagged (album ReplayGain, as FinishAlbum does it in the queue) against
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

#include <sys/resource.h>

#include <cstdio>

namespace {

// Runs a program to its end, however long it takes, and returns false if it could not start or
// exited with a code other than 0. Both output channels are merged, so the failure line also shows
// what the program wrote to stderr, and out receives the two mixed.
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

// Reads the gain back from the file itself, so the comparison covers what was written and not only
// what was computed. A tag such as "-7.32 dB" is cut at the first space and becomes -7.32.
double albumGainTag(const QString &file) {
    QByteArray out;
    run("ffprobe",
        {"-v", "error", "-show_entries", "format_tags=REPLAYGAIN_ALBUM_GAIN", "-of",
         "default=nw=1:nk=1", file},
        &out);
    return QString::fromUtf8(out).trimmed().section(' ', 0, 0).toDouble();
}

// ru_maxrss is in KiB on Linux, so 51200 gives 50 MiB. It is a high-water mark that never falls:
// read it right after the work it should describe.
double peakMib(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: album_bench FOLDER (of trackN.mp3, made by bench/album)\n");
        return 1;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QStringList ours, theirs;
    // The filter matches only names that begin with "track", so the "copy-" files left by an
    // earlier run are not taken for tracks.
    for (const QString &name : QDir(dir).entryList({"track*.mp3"}, QDir::Files, QDir::Name)) {
        const QString copy = dir + "/copy-" + name;
        QFile::copy(dir + "/" + name, copy);
        ours << dir + "/" + name;
        theirs << copy;
    }
    if (ours.size() < 2) {
        std::fprintf(stderr, "album_bench: no tracks in %s\n", argv[1]);
        return 1;
    }

    AlbumWork work;
    work.files = ours;
    work.total = int(ours.size());
    for (int i = 1; i <= work.total; ++i)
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

    // Starting the loudgain process counts towards its time, because the clock already runs when
    // run() launches it.
    clock.restart();
    if (!run("loudgain", QStringList{"-a", "-s", "i", "-q"} + theirs))
        return 1;
    const double theirSeconds = double(clock.nsecsElapsed()) / 1e9;
    const double theirRss = peakMib(RUSAGE_CHILDREN); // loudgain is the only child so far
    // Album gain is one value shared by the whole album, so one file from each side is enough.
    // Both lists are filled in the same loop, which makes the two first entries the same track.
    // This must come after the reading of RUSAGE_CHILDREN, since ffprobe is a child too.
    const double gainApart = std::abs(albumGainTag(ours.first()) - albumGainTag(theirs.first()));
    std::printf("%s\n", qPrintable(outcome.summary));
    std::printf("album gain apart from loudgain's: %.3f dB\n", gainApart);

    // Below 1 means ours was faster. The verdict uses the unrounded value: 1.004 is printed as 1
    // but does not meet the target.
    const double ratio = oursSeconds / theirSeconds;
    PrintBenchResult(QJsonObject{
        {"benchmark", "album"},
        {"figure", QString("album gain of %1 MP3 tracks of 3 min").arg(ours.size())},
        {"ours", QString::number(oursSeconds, 'f', 2).toDouble()},
        {"reference", QString::number(theirSeconds, 'f', 2).toDouble()},
        {"unit", "s"},
        {"reference_tool", "loudgain -a -s i"},
        {"ratio", QString::number(ratio, 'f', 2).toDouble()},
        {"target", "<= 1"},
        {"met", ratio <= 1.0 && gainApart <= 0.1},
        {"peak_rss_mib", QString::number(oursRss, 'f', 1).toDouble()},
        {"reference_peak_rss_mib", QString::number(theirRss, 'f', 1).toDouble()},
        {"note", QString("album gain %1 dB apart from loudgain's").arg(gainApart, 0, 'f', 3)},
    });
    return 0;
}
