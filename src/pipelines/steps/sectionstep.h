#pragma once

#include "core/extraschoice.h"
#include "pipelines/steps/jobstep.h"
#include "pipelines/steps/stepffmpeg.h"

#include <QString>
#include <QStringList>

class CancelToken;
class JobTemporaries;
class Reporter;

// The output options that keep only the section of what ffmpeg converts:
// exact, since the converter decodes; empty without a section.
QStringList SectionOutputArguments(const std::optional<Section> &section);

// Keeps only the section of a download that is not converted: cut at the
// key frame before its start, nothing encoded again. A cut ffmpeg refuses
// fails the job (the whole download is no section).
class SectionStep : public JobStep {
    Q_OBJECT
public:
    SectionStep(Reporter &reporter, CancelToken &token, JobTemporaries &temporaries, QString ffmpeg,
                Section section, QObject *parent);

    void stop() override;

protected:
    void start(const StepInput &input) override;

private:
    Reporter &reporter_;
    JobTemporaries &temporaries_;
    StepFfmpeg ffmpeg_;
    const Section section_;
};
