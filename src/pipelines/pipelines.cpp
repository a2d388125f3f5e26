/*
 * Runs a download job: the stream is fetched into a private temporary file, then moved to the
 * user's folder as it is or handed to ffmpeg. Both entry points build their names with prepare,
 * call fetch, and look at Cancelado before going on. A conversion outlives the call that started
 * it, so its clean-up and end signal come from the runner's runEnded. temporaries_ is the shared
 * list that the failure, cancel and normal paths empty through removeTemporaries.
 */
#include "pipelines/pipelines.h"

#include "core/errors.h"
#include "core/fileutil.h"
#include "media/ffmpegrunner.h"
#include "media/mediaprobe.h"
#include "pageanalysis/ytdlpdownload.h"
#include "pipelines/formattable.h"
#include "pipelines/httptransfer.h"

#include <QProcess>

#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>

#include <utility>

struct Pipelines::Names {
    QString Dire;        // private temporary folder, with its trailing "/"
    QString Folder;      // the user's folder, without a trailing "/"
    QString FileNa;      // output name without folder and extension
    QString DownloadExt; // extension of the chosen name, with its dot, case kept
    QString FileIn;      // the download
};

Pipelines::Pipelines(Reporter &reporter, FfmpegRunner &runner, QObject *parent)
    : QObject(parent), reporter_(reporter), runner_(runner) {
    // The files go before jobEnded is emitted: a listener may start the next job at once, and a
    // later clean-up would then delete that job's files.
    connect(&runner_, &FfmpegRunner::runEnded, this,
            [this](bool success, const QString &finalPath) {
                // The conversion (with its normalisation) is always a job's last step.
                removeTemporaries();
                emit jobEnded(success, finalPath);
            });
}

Pipelines::~Pipelines() {
    removeTemporaries();
}

Pipelines::Names Pipelines::prepare(const QString &VFileName, const QString &ExePath) {
    JobState &job = reporter_.job();
    // The job state is shared with earlier jobs, so a cancellation or normalisation left from one
    // of them must not carry over.
    job.Cancelado = false;
    job.FfmpFileOut.clear();
    job.FfmpFileIn.clear();
    job.Normalizar = false;

    Names n;
    n.Folder = ExePath;
    // Callers add their own "/" before the file name, so "/home/u/" becomes "/home/u" here.
    if (n.Folder.endsWith(QLatin1Char('/')))
        n.Folder.chop(1);
    const QString fileName = QFileInfo(VFileName).fileName();
    n.FileNa = NombreSinExtension(fileName);
    // Relies on FileNa being the start of fileName: "clip.Mp4" splits into "clip" and ".Mp4", and
    // the temporary file gets ".MP4".
    n.DownloadExt = fileName.mid(n.FileNa.size());
    const QString upper = n.DownloadExt.toUpper();
    n.Dire = GetTempDirectory();
    n.FileIn = NewTempIn(n.Dire, QStringLiteral("tin"), upper);
    temporaries_ << n.FileIn;
    return n;
}

void Pipelines::fetch(const QString &VUrl, const QString &FileIn) {
    // Taken out before anything can throw, so a failed fetch does not leave its pick to the next
    // job.
    const std::optional<YtdlpPick> pick = std::exchange(pick_, std::nullopt);
    if (!pick) {
        transfer(VUrl, FileIn);
        return;
    }
    const YtdlpQuality &quality = pick->quality;
    // Without a separate sound stream there is nothing to merge, so the stream goes straight into
    // FileIn.
    if (!quality.audio && ForOwnTransfer(quality.video)) {
        transfer(QString::fromUtf8(quality.video.url), FileIn, &quality.video);
        return;
    }
    // transfer cleans up after itself, but the merge and yt-dlp can also throw; a second clean-up
    // finds the list empty and does nothing.
    try {
        if (quality.audio && ForOwnTransfer(quality.video) && ForOwnTransfer(*quality.audio))
            fetchPair(quality, FileIn);
        else
            fetchByYtdlp(*pick, FileIn);
    } catch (...) {
        removeTemporaries();
        throw;
    }
}

void Pipelines::transfer(const QString &VUrl, const QString &FileIn, const YtdlpStream *stream) {
    reporter_.job().Status2 = QStringLiteral("% Downloading file...");
    reporter_.setDownloadEnabled(false);
    // A copy, so that one stream's headers do not stay in the options of later transfers.
    TransferOptions options = transferOptions_;
    if (stream)
        options.headersFor = [headerSource = *stream](const QUrl &target) {
            return HeadersFor(headerSource, target);
        };
    HttpTransfer http(reporter_, options);
    // Puts transfer_ back on every way out, exceptions included, and before http is destroyed, so
    // Cancel cannot reach a dead transfer.
    const QScopedValueRollback<HttpTransfer *> running(transfer_, &http);
    try {
        http.Get(VUrl, FileIn);
        // A body of undeclared length can end early unnoticed (a broken chunk
        // size reads as its end): it is kept only when ffmpeg reads it as media.
        if (!http.lengthDeclared() &&
            GetVideoMeta(reporter_, 1, FileIn, runner_.program()) == QLatin1String("error"))
            throw JobError("the server did not declare the length of " + VUrl.toStdString() +
                           ", and what arrived is not media ffmpeg can read");
    } catch (...) {
        removeTemporaries();
        throw;
    }
}

// Starts ffmpeg and returns while it runs. FfmpFileIn holds the file ffmpeg writes, FfmpFileOut
// the name wanted in the user's folder; both are set before the runner starts.
void Pipelines::convert(const QString &FileIn, const QString &options, const QString &TempOut,
                        const QString &FinalOut) {
    JobState &job = reporter_.job();
    reporter_.setPosition(0);
    const QString duration = GetVideoMeta(reporter_, 2, FileIn, runner_.program());
    job.FfmpFileOut = FinalOut;
    job.FfmpFileIn = TempOut;
    runner_.Single_Convert(FileIn, options, TempOut, duration, 1, 1, 1);
}

void Pipelines::DoDownloadVideo(const QString &VUrl, const QString &VFileName,
                                const QString &ExePath, int videoIndex) {
    JobState &job = reporter_.job();
    // Row 0 means "keep", so it counts as one step like -1 or an index past the table; a real row
    // adds the conversion as a second.
    const bool converts = videoIndex > 0 && videoIndex < kVideoRowCount;
    job.Pasos = converts ? 2 : 1;
    job.Paso = 0;
    IncPaso(reporter_);

    // Must come before prepare, which already adds this job's download to the list.
    removeTemporaries();
    const FormatRow *row = converts ? &VideoRow(videoIndex) : nullptr;
    const Names n = prepare(VFileName, ExePath);
    const QString VFileOut = n.Folder + QLatin1Char('/') + n.FileNa +
                             (row ? QString::fromLatin1(row->extension) : n.DownloadExt);
    QString TempVid;
    if (row) {
        const QString ext = QString::fromLatin1(row->extension);
        TempVid = NewTempIn(n.Dire, QStringLiteral("vou"), ext);
        temporaries_ << TempVid;
    }

    fetch(VUrl, n.FileIn);
    // A cancelled fetch may return instead of throwing; this path emits no jobEnded.
    if (job.Cancelado) {
        removeTemporaries();
        return;
    }
    job.Normalizar = false;

    if (row) {
        IncPaso(reporter_);
        job.Status2 = QStringLiteral("% Converting Video Format...");
        convert(n.FileIn, QString::fromLatin1(row->arguments), TempVid, VFileOut);
        // The temporaries stay: ffmpeg is still reading one and writing the other.
        return;
    }

    QString error;
    // The path returned, not VFileOut, is what the listeners are told. When the move fails, the
    // clean-up below deletes the download too, and the failure is thrown rather than signalled.
    const QString finalPath = MoveToFreeName(n.FileIn, VFileOut, &error);
    removeTemporaries();
    if (finalPath.isEmpty()) {
        reporter_.log(error);
        throw JobError(error.toStdString());
    }
    reporter_.cancelTexts();
    emit jobEnded(true, finalPath);
}

void Pipelines::DoDownloadVideo2(const QString &VUrl, const QString &VFileName,
                                 const QString &ExePath, int audioIndex, bool normalize) {
    JobState &job = reporter_.job();
    // Unlike the video list, row 0 is a real choice here.
    const bool known = audioIndex >= 0 && audioIndex < kAudioRowCount;
    const QString Ext2 = known ? QString::fromLatin1(AudioRow(audioIndex).extension) : QString();
    const QString Cadena2 = known ? QString::fromLatin1(AudioRow(audioIndex).arguments) : QString();
    // Normalising needs the user's wish, a known row and a format that allows it; only then are
    // there three steps instead of two.
    const bool OldNormalizar = normalize && known && AudioRow(audioIndex).normalizable;

    job.Pasos = OldNormalizar ? 3 : 2;
    job.Paso = 0;
    IncPaso(reporter_);

    removeTemporaries();
    const Names n = prepare(VFileName, ExePath);
    // Without a row the output has no extension: ffmpeg then refuses it and the run fails.
    const QString AFileOut = n.Folder + QLatin1Char('/') + n.FileNa + Ext2;
    const QString TempAud = NewTempIn(n.Dire, QStringLiteral("aou"), Ext2);
    const QString TempAudN = NewTempIn(n.Dire, QStringLiteral("aoun"), Ext2);
    temporaries_ << TempAud << TempAudN;

    fetch(VUrl, n.FileIn);
    if (job.Cancelado) {
        removeTemporaries();
        return;
    }
    // Set only now because prepare cleared it, and before convert because the run starts there.
    job.Normalizar = OldNormalizar;
    IncPaso(reporter_);
    job.Status2 = QStringLiteral("% Extracting Audio...");
    job.FfmpFileNor = TempAudN;
    convert(n.FileIn, Cadena2, TempAud, AFileOut);
}

// Meant to be called while a fetch waits in its event loop. The pointers are null outside their
// own step, so what is not running is skipped. kill() only asks ffmpeg to end: fetchPair goes on
// once its loop sees the process finish.
void Pipelines::Cancel() {
    if (transfer_)
        transfer_->cancel();
    if (ytdlp_)
        ytdlp_->cancel();
    if (merge_)
        merge_->kill();
    runner_.cancel();
    removeTemporaries();
}

// Can be called repeatedly: removing a missing file merely fails, and the list is emptied. The
// ".part" file beside each path goes as well.
void Pipelines::removeTemporaries() {
    for (const QString &path : std::as_const(temporaries_)) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".part"));
    }
    temporaries_.clear();
}
