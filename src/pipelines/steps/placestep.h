#pragma once

#include "pipelines/steps/jobstep.h"

class Reporter;

// The chain's last step: the result moves to a free name beside the final
// one in the user's folder. converted: what moves is the converter's result,
// whose failure to move is the conversion's; otherwise the download itself.
class PlaceStep : public JobStep {
    Q_OBJECT
public:
    PlaceStep(Reporter &reporter, bool converted, QObject *parent);

protected:
    void start(const StepInput &input) override;

private:
    Reporter &reporter_;
    const bool converted_;
};
