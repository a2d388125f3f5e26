#include "core/errors.h"
#include "pipelines/steps/jobstep.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// A step whose start does what the case says.
class ThrowingStep : public JobStep {
public:
    explicit ThrowingStep(std::function<void()> body) : JobStep(nullptr), body_(std::move(body)) {}

protected:
    void start(const StepInput &) override { body_(); }

private:
    std::function<void()> body_;
};

} // namespace

// Whatever a step throws as it starts ends it Failed, with the thrown kind
// and text: the job's result then names the cause instead of losing it.
TEST(JobStepRun, AThrowEndsTheStepFailedWithItsKindAndText) {
    const struct {
        const char *name;
        std::function<void()> body;
        CauseKind kind;
        QString cause;
    } cases[] = {
        {"job error", [] { throw JobError("disk full", CauseKind::Local); }, CauseKind::Local,
         "disk full"},
        {"other exception", [] { throw std::runtime_error("bad state"); }, CauseKind::Internal,
         "bad state"},
        {"not an exception", [] { throw 7; }, CauseKind::Internal, "an unexpected failure"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ThrowingStep step(c.body);
        QList<StepOutcome> outcomes;
        QObject::connect(&step, &JobStep::finished,
                         [&](const StepOutcome &outcome) { outcomes << outcome; });
        step.run({"/tmp/in", "/tmp/out"});
        ASSERT_EQ(outcomes.size(), 1);
        EXPECT_EQ(outcomes[0].result.status, JobResult::Status::Failed);
        EXPECT_EQ(outcomes[0].result.kind, c.kind);
        EXPECT_EQ(outcomes[0].result.cause, c.cause);
    }
}
