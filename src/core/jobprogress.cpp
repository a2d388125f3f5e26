/*
 * Passes a job's step, bar and status on to the Reporter.
 */
#include "core/jobprogress.h"

void JobProgress::setStepCount(int count) {
    stepCount_ = count;
    step_ = 0;
    percent_ = 0;
}

void JobProgress::advance() {
    ++step_;
    reporter_.showStep(QStringLiteral("Step") + QString::number(step_) + QLatin1Char('/') +
                       QString::number(stepCount_));
}

void JobProgress::setBar(int percent) {
    percent_ = percent;
    reporter_.setPosition(percent);
}

void JobProgress::showStatus(int percent) {
    reporter_.setStatus(QStringLiteral("STATUS: ") + QString::number(percent) + suffix_);
}

void JobProgress::show(int percent) {
    // Must come before setBar(), which overwrites percent_: with the bar at 40, show(50) writes 40
    // in the status, then moves the bar to 50.
    showStatus(percent_);
    setBar(percent);
}
