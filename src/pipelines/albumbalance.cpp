#include "pipelines/albumbalance.h"

#include "core/fileutil.h"
#include "media/audiodecoder.h"
#include "media/coverart.h"
#include "media/ffmpegcommand.h"
#include "media/loudnessmeter.h"
#include "media/normalizework.h"
#include "pipelines/audioplan.h"
#include "pipelines/formattable.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

constexpr qsizetype kBlockFrames = 4096;

// A private temporary file, gone with this value unless kept.
struct Temporary {
    explicit Temporary(QString path) : path(std::move(path)) {}
    ~Temporary() {
        if (!path.isEmpty())
            QFile::remove(path);
    }
    Temporary(const Temporary &) = delete;
    Temporary &operator=(const Temporary &) = delete;
    QString path;
};

// Runs ffmpeg with args to its end; false when it failed or was cancelled
// (looked at every 50 ms).
bool runFfmpeg(const QString &ffmpeg, const QStringList &args, const std::atomic_bool &cancelled,
               QString *said) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(ffmpeg, QStringList{QStringLiteral("-v"), QStringLiteral("error")} + args);
    if (!process.waitForStarted()) {
        *said = QStringLiteral("ffmpeg could not be started");
        return false;
    }
    while (!process.waitForFinished(50))
        if (cancelled.load(std::memory_order_relaxed)) {
            process.kill();
            process.waitForFinished();
            return false;
        }
    *said = QString::fromUtf8(process.readAll()).trimmed().section(QLatin1Char('\n'), -1);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

struct Measured {
    std::optional<double> integrated;
    std::optional<double> truePeak;
};

Measured measure(const QString &wav, const std::atomic_bool &cancelled) {
    AudioDecoder decoder(wav);
    LoudnessMeter meter(decoder.channels(), decoder.sampleRate(), true);
    std::vector<float> samples(std::size_t(kBlockFrames * std::max(1, decoder.channels())));
    while (decoder.isActive() && !cancelled.load(std::memory_order_relaxed))
        meter.add(samples.data(), decoder.read(samples.data(), kBlockFrames));
    if (decoder.hasError())
        return {};
    return {meter.integrated(), meter.truePeakDb()};
}

// What the delivered file says of itself goes to its new encoding: its tags
// through TagLib's property map, its cover through ffmpeg's copy of it.
QString copyTags(const QString &from, const QString &to, const QString &ffmpeg,
                 const QString &tempFolder, const std::atomic_bool &cancelled) {
    {
        TagLib::FileRef source(QFile::encodeName(from).constData(), false);
        TagLib::FileRef target(QFile::encodeName(to).constData(), false);
        if (source.isNull() || target.isNull())
            return QStringLiteral("its tags cannot be read");
        target.file()->setProperties(source.file()->properties());
        if (!target.file()->save())
            return QStringLiteral("its tags cannot be written");
    }
    Temporary cover(NewTempIn(tempFolder, QStringLiteral("aoucover"), QStringLiteral(".jpg")));
    QString said;
    if (runFfmpeg(ffmpeg,
                  {QStringLiteral("-y"), QStringLiteral("-i"), from, QStringLiteral("-an"),
                   QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-c:v"),
                   QStringLiteral("copy"), QStringLiteral("-f"), QStringLiteral("mjpeg"),
                   cover.path},
                  cancelled, &said) &&
        QFileInfo(cover.path).size() > 0)
        return EmbedCover(to, cover.path);
    return {}; // it had none
}

// Puts from in place of target: a rename, or on another file system a
// staged copy beside target renamed over it (RemoveDeadStagedCopies clears
// what a killed copy left).
bool replace(const QString &from, const QString &target, QString *error) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    if (errno != EXDEV) {
        *error = ErrnoText(errno);
        return false;
    }
    const QString staged = QFileInfo(target).absolutePath() + QStringLiteral("/.tavrix-") +
                           QString::number(::getpid()) + QStringLiteral(".part");
    QFile::remove(staged);
    if (!QFile::copy(from, staged)) {
        QFile::remove(staged);
        *error = QStringLiteral("it cannot be copied beside ") + target;
        return false;
    }
    QFile(staged).setPermissions(QFile(target).permissions());
    if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) !=
        0) {
        *error = ErrnoText(errno);
        QFile::remove(staged);
        return false;
    }
    QFile::remove(from);
    return true;
}

} // namespace

std::optional<double> AlbumLoudnessGain(const QList<std::optional<double>> &loudness,
                                        const QList<std::optional<double>> &truePeaks,
                                        double target, double ceiling) {
    std::optional<double> loudest;
    for (const std::optional<double> &l : loudness)
        if (l && (!loudest || *l > *loudest))
            loudest = l;
    if (!loudest)
        return std::nullopt;
    double gain = target - *loudest;
    for (const std::optional<double> &peak : truePeaks)
        if (peak)
            gain = std::min(gain, ceiling - *peak);
    return gain;
}

BalanceOutcome BalanceAlbum(const BalanceWork &work, const std::atomic_bool &cancelled) {
    BalanceOutcome outcome;
    const qsizetype count = work.files.size();
    for (qsizetype i = 0; i < count; ++i)
        outcome.replaced.append(false);
    const AudioPlan plan = PlanAudio(work.row, true, work.options);
    if (!plan.decodeFirst)
        return outcome;
    const auto name = [](const QString &file) { return QFileInfo(file).fileName(); };

    std::vector<std::unique_ptr<Temporary>> decoded;
    QList<std::optional<double>> loudness, peaks;
    for (qsizetype i = 0; i < count; ++i) {
        decoded.push_back(std::make_unique<Temporary>(
            NewTempIn(work.tempFolder, QStringLiteral("aou"), QStringLiteral(".wav"))));
        QString said;
        Measured found;
        if (!QFile::exists(work.sources.value(i)))
            outcome.log.append(QStringLiteral("Album: the download of ") + name(work.files.at(i)) +
                               QStringLiteral(" is gone; it keeps its own gain"));
        else if (!runFfmpeg(work.ffmpeg,
                            ConversionArguments(work.sources.at(i), plan.conversionOptions,
                                                decoded.back()->path),
                            cancelled, &said))
            outcome.log.append(QStringLiteral("Album: ") + name(work.files.at(i)) +
                               QStringLiteral(" cannot be decoded again: ") + said);
        else
            found = measure(decoded.back()->path, cancelled);
        if (cancelled.load()) {
            outcome.cancelled = true;
            return outcome;
        }
        loudness.append(found.integrated);
        peaks.append(found.truePeak);
    }
    outcome.gainDb =
        AlbumLoudnessGain(loudness, peaks, work.options.targetLufs, work.options.ceilingDbtp);
    if (!outcome.gainDb)
        return outcome;

    const QString ext = QLatin1Char('.') + QString::fromLatin1(AudioRow(work.row).extension);
    for (qsizetype i = 0; i < count; ++i) {
        if (!loudness.at(i))
            continue;
        NormalizeTask task;
        task.input = decoded.at(std::size_t(i))->path;
        task.source = work.sources.at(i);
        Temporary output(NewTempIn(work.tempFolder, QStringLiteral("aoun"), ext.toLower()));
        task.output = output.path;
        task.lame = work.lame;
        task.ffmpeg = work.ffmpeg;
        task.row = work.row;
        task.encodeOptions = QString::fromLatin1(AudioRow(work.row).arguments);
        task.options = work.options;
        // Its own target, so that the gain the normaliser finds is the album's.
        task.options.targetLufs = *loudness.at(i) + *outcome.gainDb;
        const NormalizeResult result =
            NormalizeAudio(task, cancelled, {[](const QString &) {}, [](int) {}, [] {}});
        if (result.status == JobResult::Status::Cancelled) {
            outcome.cancelled = true;
            return outcome;
        }
        QString error = result.status == JobResult::Status::Done ? QString() : result.cause;
        if (error.isEmpty())
            error =
                copyTags(work.files.at(i), result.path, work.ffmpeg, work.tempFolder, cancelled);
        if (error.isEmpty() && replace(result.path, work.files.at(i), &error)) {
            output.path.clear(); // it is the delivered file now
            outcome.replaced[i] = true;
        } else {
            QFile::remove(result.path);
            outcome.log.append(QStringLiteral("Album: ") + name(work.files.at(i)) +
                               QStringLiteral(" keeps its own gain: ") + error);
        }
    }
    return outcome;
}
