#include "core/reporter.h"

void IncPaso(Reporter &reporter) {
    JobState &job = reporter.job();
    ++job.Paso;
    reporter.showStep(QStringLiteral("Step") + QString::number(job.Paso) + QLatin1Char('/') +
                      QString::number(job.Pasos));
}

QString PercentStatus(int percent, const QString &suffix) {
    return QStringLiteral("STATUS: ") + QString::number(percent) + suffix;
}

void ShowPercent(Reporter &reporter, int percent) {
    reporter.job().Percent = percent;
    reporter.setPosition(percent);
}
