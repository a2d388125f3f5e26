/*
 * Cuts a result into one file per chapter, one ffmpeg run after another. start() takes the page's
 * chapters or has ffmpeg read the download's, and split() fits them to the result and makes the
 * folder. cutNext() then starts a piece, and its callback tags and places that piece before
 * calling cutNext() again, until next_ reaches the number of chapters. With fewer than two
 * chapters, or no folder, placeWhole() moves the result unsplit. input_, chapters_, folder_ and
 * artist_ must be set before the first cut, as the callbacks read them.
 */
#include "pipelines/steps/chaptersplit.h"

#include "core/fileutil.h"
#include "core/reporter.h"
#include "media/chaptertags.h"
#include "media/ffmpegcommand.h"
#include "pageanalysis/videoextras.h"
#include "pipelines/jobtemporaries.h"
#include "pipelines/steps/chapterplan.h"
#include "pipelines/steps/sponsorplan.h"
#include "pipelines/ytdlppick.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>
#include <utility>

namespace {

QString seconds(double value) {
    return QString::number(value, 'f', 6);
}

// The encoder of a sound piece: the result's format, at a quality that
// loses nothing a listener hears; lossless formats stay lossless.
QStringList soundEncoder(const QString &ext) {
    // Compared in lower case only, so the caller lowers the extension first.
    if (ext == QLatin1String(".mp3"))
        return {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-q:a"),
                QStringLiteral("0")};
    if (ext == QLatin1String(".m4a"))
        return {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
                QStringLiteral("256k")};
    if (ext == QLatin1String(".ogg"))
        return {QStringLiteral("-c:a"), QStringLiteral("libvorbis"), QStringLiteral("-q:a"),
                QStringLiteral("6")};
    if (ext == QLatin1String(".opus"))
        return {QStringLiteral("-c:a"), QStringLiteral("libopus"), QStringLiteral("-b:a"),
                QStringLiteral("160k")};
    return {}; // WAV, FLAC, AIFF, AC3, WMA, ASF: ffmpeg's own encoder of the format
}

} // namespace

QString PieceName(int number, int total, const QString &title, const QString &ext) {
    // Padding keeps the files in chapter order when sorted by name: piece 3 is "03" of 12 but
    // "003" of 120.
    const int width = total >= 100 ? 3 : 2;
    const QString n = QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
    // Only the title is shortened, so the number and the extension always survive.
    QString name = FileNameTitle(title).left(150);
    // Also reached when FileNameTitle() leaves nothing of a title: piece 3 of 12 becomes "03 -
    // Chapter 03" plus the extension.
    if (name.isEmpty())
        name = QStringLiteral("Chapter ") + n;
    return n + QStringLiteral(" - ") + name + ext;
}

QStringList PieceArguments(DownloadKind kind, const QString &source, const Chapter &chapter,
                           bool last, const QString &ext, const QString &piece,
                           const QString &encodeOptions) {
    // Sought in the input, so that a piece reads only its own part, not all
    // that comes before it. What is decoded starts at the key frame before
    // the chapter and ffmpeg's accurate seek drops what precedes the start:
    // sound exact to the sample, a converted video to the frame.
    const QStringList args{QStringLiteral("-v"), QStringLiteral("error"),
                           QStringLiteral("-nostdin"), QStringLiteral("-ss"),
                           seconds(chapter.start)};
    // Encode options count for video alone; sound takes its encoder from soundEncoder().
    const QString rowOptions = kind == DownloadKind::Video ? encodeOptions : QString();
    QStringList output;
    // A length, not an end time, because timestamps start again near zero after a seek in the
    // input. A chapter from 90 to 150 gives -ss 90.000000 and -t 60.000000.
    if (!last)
        output << QStringLiteral("-t") << seconds(chapter.end - chapter.start);
    // Sound takes the first audio stream alone, so a cover picture is not mapped. For the rest,
    // the question marks let a file without video or without sound pass instead of failing.
    if (kind == DownloadKind::Audio)
        output << QStringLiteral("-map") << QStringLiteral("0:a:0") << soundEncoder(ext.toLower());
    else
        output << QStringLiteral("-map") << QStringLiteral("0:v?") << QStringLiteral("-map")
               << QStringLiteral("0:a?");
    if (kind == DownloadKind::Video && rowOptions.isEmpty())
        // Nothing decoded: the cut falls on the key frame before the start.
        output << QStringLiteral("-c") << QStringLiteral("copy")
               << QStringLiteral("-avoid_negative_ts") << QStringLiteral("make_zero");
    // Otherwise ffmpeg would copy the whole file's chapters and tags into every piece.
    output << QStringLiteral("-map_chapters") << QStringLiteral("-1")
           << QStringLiteral("-map_metadata") << QStringLiteral("-1");
    return args + ConversionArguments(source, rowOptions, piece, output);
}

ChapterSplitStep::ChapterSplitStep(Reporter &reporter, CancelToken &token,
                                   JobTemporaries &temporaries, QString ffmpeg,
                                   ChapterSplitTask task, QObject *parent)
    : JobStep(parent), reporter_(reporter), temporaries_(temporaries),
      ffmpeg_(reporter, token, std::move(ffmpeg)), task_(std::move(task)) {}

void ChapterSplitStep::stop() {
    // ffmpeg_ is the only thing this class leaves running when a method returns.
    ffmpeg_.stop();
}

void ChapterSplitStep::start(const StepInput &input) {
    input_ = input;
    // The page's chapters carry the times of the whole video, hence false: split() must still
    // apply the section to them.
    if (!task_.fromPage.isEmpty())
        return split(task_.fromPage, false);
    ffmpeg_.run({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
                 QStringLiteral("-i"), task_.download, QStringLiteral("-f"),
                 QStringLiteral("ffmetadata"), QStringLiteral("-")},
                [this](bool ok, const QByteArray &out, const QString &) {
                    // A failed read is not an error of the job: it counts as no chapters, and the
                    // result is placed whole.
                    split(ok ? ParseFfmetadataChapters(out) : ChapterList{}, true);
                });
}

void ChapterSplitStep::split(const ChapterList &whole, bool fromDownload) {
    // Chapters read from a download that holds only the section already have the file's times, so
    // the section must not be applied twice. With a section from 60 to 120, a chapter at 75 stands
    // at 15 in the file; moving it again would give -45.
    const ChapterList chapters = ResultChapters(
        whole, fromDownload && task_.sectionInDownload ? std::nullopt : task_.section,
        task_.sponsor.get());
    // A single chapter would only be the whole file again in a folder of its own.
    if (chapters.size() < 2) {
        reporter_.transferLog(QStringLiteral("No chapters to split at: the file is kept whole"));
        return placeWhole();
    }
    const QFileInfo final(input_.finalName);
    folder_ = FreeTargetName(final.path(), WithoutExtension(final.fileName()), QString());
    // mkdir makes one level only and also fails when the path exists by now, so pieces are not
    // mixed into a folder someone else made.
    if (!QDir().mkdir(folder_)) {
        reporter_.transferLog(QStringLiteral("Cannot make the folder ") + folder_ +
                              QStringLiteral(": the file is kept whole"));
        return placeWhole();
    }
    chapters_ = chapters;
    // Read once from the whole result, because the pieces are cut without its metadata.
    artist_ = ReadArtist(input_.path);
    reporter_.setPhase(JobPhase::Placing);
    reporter_.log(QStringLiteral("Splitting at %1 chapters into ").arg(chapters.size()) + folder_);
    cutNext();
}

// Each call starts one piece and returns; the callback carries the loop on. next_ is the index of
// the chapter to cut and, once raised, that piece's number from 1.
void ChapterSplitStep::cutNext() {
    const int total = int(chapters_.size());
    if (next_ == total) {
        reporter_.transferLog(QStringLiteral("%1 chapters written to ").arg(total) + folder_);
        return end(JobResult::done(folder_), folder_);
    }
    const Chapter chapter = chapters_.at(next_);
    const int number = ++next_;
    // The final name keeps the extension's letter case; the temporary file gets it in lower case.
    const QString ext = QLatin1Char('.') + QFileInfo(input_.finalName).suffix();
    QString piece;
    // attempt() in JobStep covers only what start() calls directly. Later pieces are started from
    // ffmpeg's callback, so an exception from make() has to be turned into a result here.
    try {
        piece = temporaries_.make(PrivateTempFolder(), QStringLiteral("piece"), ext.toLower());
    } catch (const std::exception &error) {
        return end(JobResult::failed(CauseKind::Local, QString::fromUtf8(error.what())));
    }
    // A piece encoded again takes its time: a long chapter is given more
    // (two seconds a second, up to a day's chapter).
    const int limitMs = StepFfmpeg::kTimeLimitMs +
                        int(std::clamp(chapter.end - chapter.start, 0.0, 86400.0) * 2000);
    // A chapter of 600 seconds adds 1200000 ms to the limit. The clamp holds the extra at
    // 172800000 ms at most, which fits an int, and keeps it from going negative. The callback
    // captures copies, since it runs after the locals here are gone.
    ffmpeg_.run(
        PieceArguments(task_.kind, input_.path, chapter, number == total, ext, piece,
                       task_.encodeOptions),
        [this, piece, chapter, number, total, ext](bool ok, const QByteArray &,
                                                   const QString &said) {
            if (!ok) {
                // The whole result stays with the pieces made so far.
                QString error;
                MoveToFreeName(input_.path,
                               folder_ + QLatin1Char('/') + QFileInfo(input_.finalName).fileName(),
                               &error);
                // The same failure counts as a conversion error when the result came from the
                // converter, and as a local one otherwise.
                return end(JobResult::failed(
                    task_.converted ? CauseKind::Conversion : CauseKind::Local,
                    QStringLiteral("Chapter %1 could not be cut: ").arg(number) + said));
            }
            // The tag's fallback has no padding ("Chapter 3"). PieceName() below gets the
            // chapter's own title, even when empty, and makes its padded fallback itself.
            const QString title =
                chapter.title.isEmpty() ? QStringLiteral("Chapter %1").arg(number) : chapter.title;
            const QString album = WithoutExtension(QFileInfo(input_.finalName).fileName());
            if (task_.kind == DownloadKind::Audio) {
                // Tagged while still a temporary file, so the piece reaches the user's folder
                // finished. A tag that cannot be written is only logged, and the piece is placed
                // all the same.
                const QString error = WritePieceTags(piece, title, album, number, total, artist_);
                if (!error.isEmpty())
                    reporter_.log(QStringLiteral("Chapter %1 not tagged: ").arg(number) + error);
            }
            QString error;
            const QString placed = MoveToFreeName(
                piece, folder_ + QLatin1Char('/') + PieceName(number, total, title, ext), &error);
            if (placed.isEmpty())
                return end(JobResult::failed(CauseKind::Local, error));
            // Called only once the piece is placed, so a single ffmpeg run is under way at a time
            // and next_ needs no guard.
            cutNext();
        },
        limitMs);
}

// split() comes here only when it has made no folder, so no empty one is left behind.
void ChapterSplitStep::placeWhole() {
    QString error;
    const QString placed = MoveToFreeName(input_.path, input_.finalName, &error);
    // The empty path decides that the move failed, not the error text, which is also handed on
    // with a done result.
    if (placed.isEmpty())
        return end(
            JobResult::failed(task_.converted ? CauseKind::Conversion : CauseKind::Local, error));
    end(JobResult::done(placed, error), input_.finalName);
}

ChapterSplitStep *MakeChapterSplitStep(
    Reporter &reporter, CancelToken &token, JobTemporaries &temporaries, const QString &ffmpeg,
    const std::optional<YtdlpPick> &pick, const QString &download, DownloadKind kind,
    bool converted, const QString &encodeOptions, const std::optional<Section> &section,
    bool sectionInDownload, std::shared_ptr<const SponsorFinding> sponsor, QObject *parent) {
    ChapterSplitTask task;
    task.sectionInDownload = sectionInDownload;
    task.section = section;
    task.sponsor = std::move(sponsor);
    task.download = download;
    task.kind = kind;
    task.converted = converted;
    task.encodeOptions = encodeOptions;
    // Without a pick, fromPage stays empty and start() asks ffmpeg. JSON that does not parse gives
    // an empty object here, not an exception.
    if (pick)
        task.fromPage = ReadVideoExtras(QJsonDocument::fromJson(pick->infoJson).object()).chapters;
    // The step belongs to parent under Qt's ownership. The sponsor finding is shared and not
    // looked into before split().
    return new ChapterSplitStep(reporter, token, temporaries, ffmpeg, std::move(task), parent);
}
