/*
 * Moves the finished file to a free name in its final place and ends the step with the path it
 * got. A failed move is logged and ends the step Failed: as a local failure with the bare error
 * for a plain download, as a conversion failure that also gives the wanted name for a converted
 * one.
 */
#include "pipelines/steps/placestep.h"

#include "core/fileutil.h"
#include "core/reporter.h"

PlaceStep::PlaceStep(Reporter &reporter, bool converted, QObject *parent)
    : JobStep(parent), reporter_(reporter), converted_(converted) {}

void PlaceStep::start(const StepInput &input) {
    reporter_.setPhase(JobPhase::Placing);
    QString error;
    const QString finalPath = MoveToFreeName(input.path, input.finalName, &error);
    if (!finalPath.isEmpty()) {
        // The path alone decides success; whatever text error holds beside a good path goes along
        // in the result.
        end(JobResult::done(finalPath, error), input.finalName);
        return;
    }
    if (!converted_) {
        reporter_.log(error);
        end(JobResult::failed(CauseKind::Local, error));
        return;
    }
    // The converter's result, kept by the name it failed to take.
    const QString cause = QStringLiteral("Cannot move the converted file to ") + input.finalName +
                          QStringLiteral(": ") + error;
    reporter_.log(cause);
    end(JobResult::failed(CauseKind::Conversion, cause));
}
