/*
 * Helpers that change a job's own numbers and then the front end's display in one call, so the two
 * agree.
 */
#include "core/reporter.h"

void AdvanceStep(Reporter &reporter) {
    JobState &job = reporter.job();
    // Raised before it is shown: step 0 of 2 becomes "Step1/2".
    ++job.step;
    reporter.showStep(QStringLiteral("Step") + QString::number(job.step) + QLatin1Char('/') +
                      QString::number(job.stepCount));
}

QString PercentStatus(int percent, const QString &suffix) {
    return QStringLiteral("STATUS: ") + QString::number(percent) + suffix;
}

void ShowPercent(Reporter &reporter, int percent) {
    reporter.job().percent = percent;
    reporter.setPosition(percent);
}
