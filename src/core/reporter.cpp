#include "core/reporter.h"

void IncPaso(Reporter &reporter) {
    JobState &job = reporter.job();
    ++job.Paso;
    reporter.showStep(QStringLiteral("Step") + QString::number(job.Paso) + QLatin1Char('/') +
                      QString::number(job.Pasos));
}
