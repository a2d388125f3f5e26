#include "pipelines/steps/jobstep.h"

#include "core/errors.h"

#include <exception>

void JobStep::run(const StepInput &input) {
    attempt([&] { start(input); });
}

void JobStep::attempt(const std::function<void()> &body) {
    try {
        body();
    } catch (const std::exception &error) {
        end(JobResult::failed(KindOf(error), QString::fromUtf8(error.what())));
    } catch (...) {
        end(JobResult::failed(CauseKind::Internal, QStringLiteral("an unexpected failure")));
    }
}

void JobStep::end(const JobResult &result, const QString &finalName) {
    emit finished({result, finalName});
}
