/*
 * Asks the segment list about a video while earlier steps run, then cuts the segments out, leaves
 * them for others to cut or mark, or passes the file on. The lookup begun in getReady() and the
 * call of start() may finish in either order; go() runs once both are in. What is found goes into
 * a shared SponsorFinding, which later steps read, so it is cleared whenever a planned cut does
 * not happen. A lookup that fails never fails the job. The free functions at the end fit the same
 * cut into a conversion and decide whether a step is made at all.
 */
#include "pipelines/steps/sponsorstep.h"

#include "core/canceltoken.h"
#include "core/errors.h"
#include "core/fileutil.h"
#include "core/reporter.h"
#include "pipelines/jobtemporaries.h"
#include "pipelines/releasefetch.h"
#include "pipelines/steps/sectionstep.h"
#include "pipelines/ytdlppick.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

#include <utility>

namespace {

const QString kLeft = QStringLiteral("; the video is left as it is");

QString segmentsText(const SponsorSegments &segments) {
    QStringList parts;
    for (const SponsorSegment &segment : segments)
        parts << SectionText({segment.start, segment.end}) + QLatin1Char(' ') +
                     SponsorTitle(segment);
    return parts.join(QStringLiteral(", "));
}

} // namespace

SponsorStep::SponsorStep(Reporter &reporter, CancelToken &token, JobTemporaries &temporaries,
                         QString ffmpeg, SponsorTask task, QObject *parent)
    : JobStep(parent), reporter_(reporter), token_(token), temporaries_(temporaries),
      ffmpeg_(reporter, token, std::move(ffmpeg)), task_(std::move(task)),
      finding_(std::make_shared<SponsorFinding>()) {
    // All but the segments is known from the start; those are filled in by looked().
    finding_->mode = task_.choice.mode;
    finding_->duration = task_.duration;
    finding_->cutByConverter = !task_.cutsItself;
}

SponsorStep::~SponsorStep() {
    // Done here, while the members still live: as a child, the lookup would otherwise be deleted
    // only by QObject's destructor, after them.
    stop();
}

// Must come before start(): only the lookup's end sets looked_, and without it the step would wait
// for good.
void SponsorStep::getReady() {
    const QUrl url = SponsorLookupUrl(task_.choice.api, task_.videoId, task_.choice.categories);
    lookup_ = new ReleaseFetch(url, {kAnswerBytes, kLookupMs, kLookupMs}, this);
    connect(&token_, &CancelToken::cancelled, lookup_, &ReleaseFetch::cancel);
    connect(lookup_, &ReleaseFetch::finished, this,
            [this](const QByteArray &body, const QString &cause) {
                // The status is read before the fetch is given up. The pointer is cleared before
                // looked(), which may run on to the step's end, so that a stop() from there finds
                // no lookup to delete inside its own signal.
                const int status = lookup_->status();
                lookup_->deleteLater();
                lookup_ = nullptr;
                looked(body, cause, status);
            });
    reporter_.transferLog(QStringLiteral("Sponsor segments: asking ") +
                          url.toString(QUrl::RemoveQuery) +
                          QStringLiteral(" (the first four "
                                         "digits of the video "
                                         "id's hash)"));
    lookup_->start();
}

void SponsorStep::stop() {
    if (lookup_)
        delete std::exchange(lookup_, nullptr);
    ffmpeg_.stop();
}

void SponsorStep::looked(const QByteArray &body, const QString &cause, int status) {
    // Set whatever the answer was: each failure below leaves the segments empty, and the step then
    // goes on without them.
    looked_ = true;
    const QString api = QUrl(task_.choice.api).host();
    // The order of these tests matters. A cancelled lookup is not logged as a failure, and 404,
    // the plain answer that nothing is listed, is taken before cause could report it as an
    // unreadable list.
    if (token_.isCancelled()) {
        // Heard by the step that runs.
    } else if (status == 404)
        reporter_.transferLog(QStringLiteral("Sponsor segments: none listed for this video") +
                              kLeft);
    else if (!cause.isEmpty())
        reporter_.transferLog(QStringLiteral("Sponsor segments: the segment list at ") + api +
                              QStringLiteral(" could not be read: ") + cause + kLeft);
    else {
        const SponsorAnswer answer =
            ReadSponsorAnswer(body, task_.videoId, task_.choice.categories, task_.duration);
        if (!answer.error.isEmpty())
            reporter_.transferLog(QStringLiteral("Sponsor segments: the answer of ") + api +
                                  QStringLiteral(" is not valid: ") + answer.error + kLeft);
        else {
            if (answer.dropped > 0)
                reporter_.transferLog(
                    QStringLiteral("Sponsor segments: %1 of the answer's left out as not valid "
                                   "(outside the video, no known category, or made on a video "
                                   "of another length)")
                        .arg(answer.dropped));
            if (answer.segments.isEmpty())
                reporter_.transferLog(QStringLiteral("Sponsor segments: none listed for this "
                                                     "video") +
                                      kLeft);
            finding_->segments = answer.segments;
        }
    }
    // This runs from the lookup's signal, outside run(), so attempt() has to catch what cut() may
    // throw.
    if (waiting_)
        attempt([this] { go(); });
}

void SponsorStep::start(const StepInput &input) {
    // Kept as a copy, since go() may run long after this call has returned.
    input_ = input;
    if (looked_)
        go();
    else
        waiting_ = true;
}

void SponsorStep::go() {
    waiting_ = false;
    if (token_.isCancelled())
        return end(JobResult::cancelled());
    const bool cutting = finding_->mode == SponsorChoice::Mode::Cut;
    if (!finding_->segments.isEmpty()) {
        // This happens, for example, when the section is 10-20 and a segment covers 5-30: cutting
        // would leave nothing.
        if (cutting && KeptSpans(finding_->segments, task_.section).isEmpty()) {
            reporter_.transferLog(
                QStringLiteral("Sponsor segments not cut: they cover all that is kept"));
            // Later steps read the finding, and with no segments in it they move no chapter times
            // for a cut that was not made.
            finding_->segments.clear();
        } else
            reporter_.transferLog((cutting
                                       ? QStringLiteral("Sponsor segments cut: ")
                                       : QStringLiteral("Sponsor segments marked as chapters: ")) +
                                  segmentsText(finding_->segments));
    }
    // When the converter does the cutting, or the segments are only marked, the file goes on
    // untouched. Where this step cuts, a section alone is reason enough: with no segments and a
    // section 10-25, KeptSpans gives the single span 10-25.
    if (!task_.cutsItself || !cutting || (finding_->segments.isEmpty() && !task_.section))
        return pass();
    cut(KeptSpans(finding_->segments, task_.section));
}

void SponsorStep::cut(const QList<Section> &spans) {
    const QString folder = PrivateTempFolder();
    const QString list =
        temporaries_.make(folder, QStringLiteral("sponsor"), QStringLiteral(".txt"));
    const QString output = temporaries_.make(folder, QStringLiteral("vouspon"),
                                             QLatin1Char('.') + QFileInfo(input_.path).suffix());
    QString cause;
    // The path is made absolute because ffmpeg resolves a relative one against the list's own
    // folder. A failed write throws, which ends the step Failed through run() or attempt().
    if (!WriteFileAtomically(list, SpanConcatList(QFileInfo(input_.path).absoluteFilePath(), spans),
                             &cause))
        throw JobError(cause.toStdString());
    reporter_.setPhase(JobPhase::Converting);
    // The concat reader refuses absolute paths unless -safe is 0. The streams are copied, so the
    // cuts fall on key frames and not exactly on the spans' times.
    ffmpeg_.run(
        {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"),
         QStringLiteral("-nostdin"), QStringLiteral("-f"), QStringLiteral("concat"),
         QStringLiteral("-safe"), QStringLiteral("0"), QStringLiteral("-i"), list,
         QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"),
         QStringLiteral("-0:d?"), QStringLiteral("-c"), QStringLiteral("copy"),
         QStringLiteral("-avoid_negative_ts"), QStringLiteral("make_zero"), output},
        [this, output](bool ok, const QByteArray &, const QString &said) {
            if (ok) {
                if (task_.section)
                    reporter_.log(QStringLiteral("Section kept: ") + SectionLabel(*task_.section));
                return end(JobResult::done(output), input_.finalName);
            }
            if (task_.section) {
                // Without its section the download is not what was asked for.
                const QString cause = QStringLiteral("The section ") +
                                      SectionLabel(*task_.section) +
                                      QStringLiteral(" could not be cut: ") + said;
                reporter_.log(cause);
                return end(JobResult::failed(CauseKind::Conversion, cause));
            }
            reporter_.transferLog(QStringLiteral("Sponsor segments not cut: ") + said + kLeft);
            // Before pass(), so that the chapters and the split that follow keep to the times of
            // the uncut file.
            finding_->segments.clear();
            pass();
        });
}

void SponsorStep::pass() {
    end(JobResult::done(input_.path), input_.finalName);
}

// Adds to the conversion what keeps the wanted spans. Without segments to cut, without a span left
// or without any stream, the section's plain output options do; otherwise the filter graph covers
// section and segments together, so those options must not be added as well.
void SponsorConvertAdjust(const SponsorFinding &finding, const std::optional<Section> &section,
                          bool hasVideo, bool hasAudio, Conversion &conversion) {
    const QList<Section> spans = KeptSpans(finding.segments, section);
    if (!finding.cuts() || spans.isEmpty() || !(hasVideo || hasAudio)) {
        conversion.extra += SectionOutputArguments(section);
        return;
    }
    // A stream of the graph takes no filter of its own: the row's go at its end.
    const auto take = [&conversion](const QString &option) {
        // Finds the option as a word of its own and its value up to the next space, then takes
        // both out. From "-crf 20 -vf scale=640:-2 -an" it returns scale=640:-2 and leaves -crf 20
        // and -an.
        const QRegularExpression pattern(QStringLiteral("(^|\\s)") + option +
                                         QStringLiteral("\\s+(\\S+)"));
        const QRegularExpressionMatch m = pattern.match(conversion.options);
        if (!m.hasMatch())
            return QString();
        conversion.options.replace(m.capturedStart(), m.capturedLength(), QStringLiteral(" "));
        return m.captured(2);
    };
    // Both are taken out even when one stream is missing; SpanFilterArguments then leaves that
    // stream's filter unused.
    const QString videoFilter = take(QStringLiteral("-vf"));
    const QString audioFilter = take(QStringLiteral("-af"));
    conversion.extra += SpanFilterArguments(spans, hasVideo, hasAudio, videoFilter, audioFilter);
}

// Returns null when there is nothing for a step to do, so the caller must be ready for a chain
// without it. Without a pick the info is empty, no id is found, and the result is null as well.
SponsorStep *MakeSponsorStep(Reporter &reporter, CancelToken &token, JobTemporaries &temporaries,
                             const QString &ffmpeg, const SponsorChoice &choice,
                             const std::optional<YtdlpPick> &pick,
                             const std::optional<Section> &section, bool cutsItself,
                             QObject *parent) {
    if (!choice.on())
        return nullptr;
    const QJsonObject info =
        pick ? QJsonDocument::fromJson(pick->infoJson).object() : QJsonObject();
    SponsorTask task;
    task.choice = choice;
    task.videoId = SponsorVideoId(info);
    task.duration = info.value(QLatin1String("duration")).toDouble();
    task.section = section;
    task.cutsItself = cutsItself;
    if (task.videoId.isEmpty()) {
        reporter.transferLog(QStringLiteral("Sponsor segments: the segment list knows only "
                                            "YouTube videos") +
                             kLeft);
        return nullptr;
    }
    // A missing duration reads as 0. Without a real one ReadSponsorAnswer could neither bound the
    // segments nor tell whether they were made on the same video.
    if (!(task.duration > 0)) {
        reporter.transferLog(QStringLiteral("Sponsor segments: the video's length is not known") +
                             kLeft);
        return nullptr;
    }
    return new SponsorStep(reporter, token, temporaries, ffmpeg, std::move(task), parent);
}
