/*
 * Converts exceptions into values, so a caller tests an optional instead of catching.
 */
#include "core/jobfailure.h"

#include "core/errors.h"

#include <exception>

std::optional<JobResult> FailureOf(const std::function<void()> &body) {
    try {
        body();
    } catch (const std::exception &error) {
        return JobResult::failed(KindOf(error), QString::fromUtf8(error.what()));
    } catch (...) {
        // What lands here has no what() to read.
        return JobResult::failed(CauseKind::Internal, QStringLiteral("an unexpected failure"));
    }
    return std::nullopt;
}
