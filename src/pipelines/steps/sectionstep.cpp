/*
 * Cuts one section out of media with ffmpeg, in two ways. SectionOutputArguments only builds
 * options for a conversion that runs elsewhere, while SectionStep runs ffmpeg itself and copies
 * the streams into a new temporary file. The step ends from ffmpeg's callback, after start() has
 * returned.
 */
#include "pipelines/steps/sectionstep.h"

#include "core/fileutil.h"
#include "core/reporter.h"
#include "pipelines/jobtemporaries.h"

#include <QFileInfo>

#include <utility>

namespace {

// Fixed notation, since the default format would write 0.00001 as 1e-05.
QString seconds(double value) {
    return QString::number(value, 'f', 6);
}

} // namespace

QStringList SectionOutputArguments(const std::optional<Section> &section) {
    if (!section)
        return {};
    // As output options both times count on the source's clock: 10 to 25 gives -ss 10.000000 -to
    // 25.000000, a result of 15 seconds.
    QStringList args{QStringLiteral("-ss"), seconds(section->start)};
    if (!section->toEnd())
        args << QStringLiteral("-to") << seconds(section->end);
    return args;
}

SectionStep::SectionStep(Reporter &reporter, CancelToken &token, JobTemporaries &temporaries,
                         QString ffmpeg, Section section, QObject *parent)
    : JobStep(parent), reporter_(reporter), temporaries_(temporaries),
      ffmpeg_(reporter, token, std::move(ffmpeg)), section_(section) {}

void SectionStep::stop() {
    ffmpeg_.stop();
}

void SectionStep::start(const StepInput &input) {
    const QString output = temporaries_.make(PrivateTempFolder(), QStringLiteral("vousec"),
                                             QLatin1Char('.') + QFileInfo(input.path).suffix());
    QStringList args{QStringLiteral("-y"),    QStringLiteral("-v"),
                     QStringLiteral("error"), QStringLiteral("-nostdin"),
                     QStringLiteral("-ss"),   seconds(section_.start),
                     QStringLiteral("-i"),    input.path};
    // With -ss before -i the clock starts anew at the seek point, so the length is given, not the
    // end: 10 to 25 gives -t 15.000000.
    if (!section_.toEnd())
        args << QStringLiteral("-t") << seconds(section_.end - section_.start);
    // Every stream but the data streams is kept; the "?" lets a file without any pass. make_zero
    // moves the first timestamp to 0, as a copy from an earlier key frame can begin below it.
    args << QStringLiteral("-map") << QStringLiteral("0") << QStringLiteral("-map")
         << QStringLiteral("-0:d?") << QStringLiteral("-c") << QStringLiteral("copy")
         << QStringLiteral("-avoid_negative_ts") << QStringLiteral("make_zero") << output;
    reporter_.setPhase(JobPhase::Converting);
    // Captured by value: the callback can run when start()'s input is gone.
    ffmpeg_.run(args, [this, output, input](bool ok, const QByteArray &, const QString &said) {
        if (!ok) {
            const QString cause = QStringLiteral("The section ") + SectionLabel(section_) +
                                  QStringLiteral(" could not be cut: ") + said;
            reporter_.log(cause);
            return end(JobResult::failed(CauseKind::Conversion, cause));
        }
        reporter_.log(QStringLiteral("Section kept: ") + SectionLabel(section_));
        end(JobResult::done(output), input.finalName);
    });
}
