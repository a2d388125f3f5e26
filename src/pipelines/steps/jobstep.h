#pragma once

#include "core/jobresult.h"

#include <QObject>
#include <QString>

#include <functional>

// What a step of a download is given: the file the step before it made, and
// the name the job's result is to take in the user's folder.
struct StepInput {
    QString path;
    QString finalName;
};

// How a step ended: Done with the file it made (result.path) and the final
// name as it leaves it (the kept sound's container is known only once the
// conversion has probed it); otherwise Failed or Cancelled, as the job ends.
struct StepOutcome {
    JobResult result;
    QString finalName;
};

// One step of a download's chain (convert, normalise, tag, place), made with
// the value that says what it does. The job runs its steps in order, each
// given the outcome of the one before. run() returns at once or ends at
// once; finished() comes once per run.
class JobStep : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whatever start() throws ends the step Failed with its text and kind.
    void run(const StepInput &input);
    // Called on every step once the download is in, before the first starts:
    // what a step needs from afar is fetched while the steps before it run.
    virtual void getReady() {}
    // The job has ended otherwise: the step stops at once without a word.
    virtual void stop() {}

signals:
    void finished(const StepOutcome &outcome);

protected:
    virtual void start(const StepInput &input) = 0;
    // Runs body, a part of the step; whatever it throws ends the step Failed.
    void attempt(const std::function<void()> &body);
    void end(const JobResult &result, const QString &finalName = {});
};
