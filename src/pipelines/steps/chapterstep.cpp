/*
 * Puts the chapter list into a result without encoding it again. start() picks the source of the
 * chapters, embed() fits them to the result and chooses the way by extension: tags written into
 * the file, or a remux by ffmpeg into a new one. keep() is the common way out whenever the step
 * hands on the path it was given, be it after tagging, with nothing to do, or after a logged
 * failure. Only a successful remux passes on a different path.
 */
#include "pipelines/steps/chapterstep.h"

#include "core/fileutil.h"
#include "core/reporter.h"
#include "media/chaptertags.h"
#include "pageanalysis/videoextras.h"
#include "pipelines/jobtemporaries.h"
#include "pipelines/steps/chapterplan.h"
#include "pipelines/steps/sponsorplan.h"
#include "pipelines/ytdlppick.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <utility>

namespace {

QString count(qsizetype n) {
    return n == 1 ? QStringLiteral("1 chapter") : QStringLiteral("%1 chapters").arg(n);
}

} // namespace

ChapterStep::ChapterStep(Reporter &reporter, CancelToken &token, JobTemporaries &temporaries,
                         QString ffmpeg, ChapterTask task, QObject *parent)
    : JobStep(parent), reporter_(reporter), temporaries_(temporaries),
      ffmpeg_(reporter, token, std::move(ffmpeg)), task_(std::move(task)) {}

void ChapterStep::stop() {
    ffmpeg_.stop();
}

void ChapterStep::start(const StepInput &input) {
    input_ = input;
    // Even with an empty list embed() has to run, because ResultChapters() can still add the
    // sponsor segments.
    if (!task_.videoChapters)
        return embed({}, false);
    if (!task_.fromPage.isEmpty())
        return embed(task_.fromPage, false);
    // The page names none: those of the download itself, as ffmpeg reads them.
    ffmpeg_.run({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
                 QStringLiteral("-i"), task_.download, QStringLiteral("-f"),
                 QStringLiteral("ffmetadata"), QStringLiteral("-")},
                [this](bool ok, const QByteArray &out, const QString &) {
                    // When ffmpeg cannot read the download, the step goes on with an empty list,
                    // for the same reason.
                    embed(ok ? ParseFfmetadataChapters(out) : ChapterList{}, true);
                });
}

void ChapterStep::embed(const ChapterList &whole, bool fromDownload) {
    // Dropped only for chapters read from a download already cut to the section, whose times are
    // the file's own. Page chapters always need it, as they count from the start of the whole
    // video.
    const std::optional<Section> section =
        fromDownload && task_.sectionInDownload ? std::nullopt : task_.section;
    const ChapterList chapters = ResultChapters(whole, section, task_.sponsor.get());
    // Marks count as well as cuts: they leave the sound and picture alone but alter the chapter
    // list, so the file's own chapters no longer match.
    const bool timesChanged = task_.sponsor && (task_.sponsor->cuts() || task_.sponsor->marks());
    if (chapters.isEmpty())
        return keep();
    const QString ext = QLatin1Char('.') + QFileInfo(input_.finalName).suffix().toLower();
    // These formats are written in place, which is why success and failure both end in keep().
    if (CarriesChapterTags(ext)) {
        reporter_.setPhase(JobPhase::Tagging);
        const QString error = WriteChapterTags(input_.path, ext, chapters);
        reporter_.log(error.isEmpty()
                          ? QStringLiteral("Chapters embedded: ") + count(chapters.size())
                          : QStringLiteral("Chapters not embedded: ") + error);
        return keep();
    }
    const QString muxer = ChapterMuxer(ext);
    if (muxer.isEmpty()) {
        // mid(1) drops the dot: ".avi" is logged as AVI.
        reporter_.log(QStringLiteral("Chapters left out (") + count(chapters.size()) +
                      QStringLiteral("): the ") + ext.mid(1).toUpper() +
                      QStringLiteral(" format holds none"));
        return keep();
    }
    // All the conditions are needed: the list came from the download, the result is that very
    // file, and neither a section nor a sponsor segment changed the list. A converted result has
    // another path and is remuxed, as are chapters from the page.
    if (fromDownload && input_.path == task_.download && !section && !timesChanged) {
        // Kept as downloaded: the file holds them already.
        reporter_.log(QStringLiteral("Chapters kept: ") + count(chapters.size()));
        return keep();
    }
    remux(chapters, muxer);
}

void ChapterStep::remux(const ChapterList &chapters, const QString &muxer) {
    QString metadata, output;
    try {
        const QString folder = PrivateTempFolder();
        metadata = temporaries_.make(folder, QStringLiteral("chapters"), QStringLiteral(".txt"));
        // ffmpeg cannot write to the file it reads, so the remux goes to a second file with the
        // result's extension.
        output = temporaries_.make(folder, QStringLiteral("vouchap"),
                                   QLatin1Char('.') + QFileInfo(input_.finalName).suffix());
    } catch (const std::exception &error) {
        // No room for a temporary file costs the chapters, not the job.
        reporter_.log(QStringLiteral("Chapters not embedded: ") + QString::fromUtf8(error.what()));
        return keep();
    }
    QString cause;
    // The text must be complete on disk before ffmpeg opens it as its second input.
    if (!WriteFileAtomically(metadata, FfmetadataText(chapters), &cause)) {
        reporter_.log(QStringLiteral("Chapters not embedded: ") + cause);
        return keep();
    }
    reporter_.setPhase(JobPhase::Tagging);
    // Input 0 is the result, input 1 the chapter text; -f ffmetadata stands before the second -i
    // and so applies to that one alone. Streams and tags come from 0, chapters from 1, which
    // replaces the old ones. Data streams are left out, such as the chapter text track of an MP4.
    // -y is needed because with -nostdin ffmpeg could not ask before writing over output. n is
    // copied, as the list may be gone when the callback runs.
    ffmpeg_.run(
        {QStringLiteral("-y"),
         QStringLiteral("-v"),
         QStringLiteral("error"),
         QStringLiteral("-nostdin"),
         QStringLiteral("-i"),
         input_.path,
         QStringLiteral("-f"),
         QStringLiteral("ffmetadata"),
         QStringLiteral("-i"),
         metadata,
         QStringLiteral("-map"),
         QStringLiteral("0"),
         QStringLiteral("-map"),
         QStringLiteral("-0:d?"),
         QStringLiteral("-map_metadata"),
         QStringLiteral("0"),
         QStringLiteral("-map_chapters"),
         QStringLiteral("1"),
         QStringLiteral("-c"),
         QStringLiteral("copy"),
         QStringLiteral("-f"),
         muxer,
         output},
        [this, output, n = chapters.size()](bool ok, const QByteArray &, const QString &said) {
            // ffmpeg wrote only to output, so the input can still be passed on.
            if (!ok) {
                reporter_.log(QStringLiteral("Chapters not embedded: ") + said);
                return keep();
            }
            reporter_.log(QStringLiteral("Chapters embedded: ") + count(n));
            // Later steps work on the new file; the name it is to get stays the same.
            end(JobResult::done(output), input_.finalName);
        });
}

void ChapterStep::keep() {
    end(JobResult::done(input_.path), input_.finalName);
}

ChapterStep *MakeChapterStep(Reporter &reporter, CancelToken &token, JobTemporaries &temporaries,
                             const QString &ffmpeg, const std::optional<YtdlpPick> &pick,
                             const QString &download, const std::optional<Section> &section,
                             bool sectionInDownload, std::shared_ptr<const SponsorFinding> sponsor,
                             bool videoChapters, QObject *parent) {
    ChapterTask task;
    task.sectionInDownload = sectionInDownload;
    task.download = download;
    task.section = section;
    task.sponsor = std::move(sponsor);
    task.videoChapters = videoChapters;
    // The page is read only when its chapters are wanted; start() would not look at them
    // otherwise.
    if (pick && videoChapters)
        task.fromPage = ReadVideoExtras(QJsonDocument::fromJson(pick->infoJson).object()).chapters;
    return new ChapterStep(reporter, token, temporaries, ffmpeg, std::move(task), parent);
}
