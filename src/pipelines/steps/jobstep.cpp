/*
 * Runs a step's code so that a failure FailureOf() finds leaves through the same finished signal
 * as a normal end.
 */
#include "pipelines/steps/jobstep.h"

#include "core/jobfailure.h"

void JobStep::run(const StepInput &input) {
    attempt([&] { start(input); });
}

void JobStep::attempt(const std::function<void()> &body) {
    if (const std::optional<JobResult> failure = FailureOf(body))
        end(*failure);
}

void JobStep::end(const JobResult &result, const QString &finalName) {
    emit finished({result, finalName});
}
