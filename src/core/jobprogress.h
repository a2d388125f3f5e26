#pragma once

#include "core/reporter.h"

#include <QString>

// The progress one job shows while its steps run: the step caption
// ("Step1/2"), the bar and the status line after the percentage. The job owns
// it and lends it to each step; the steps only tell it, the Reporter only hears.
class JobProgress {
public:
    explicit JobProgress(Reporter &reporter) : reporter_(reporter) {}
    JobProgress(const JobProgress &) = delete;
    JobProgress &operator=(const JobProgress &) = delete;

    Reporter &reporter() const { return reporter_; }

    // A job of count steps, none begun yet, the bar at 0.
    void setStepCount(int count);
    int stepCount() const { return stepCount_; }
    int step() const { return step_; }
    // The next step begins: "Step" + step + "/" + count.
    void advance();

    // What follows the percentage in the running step's status line
    // ("% Downloading file...").
    void setSuffix(const QString &suffix) { suffix_ = suffix; }
    const QString &suffix() const { return suffix_; }

    // The bar as the job last set it.
    int percent() const { return percent_; }
    void setBar(int percent);
    // "STATUS: " + percent + suffix.
    void showStatus(int percent);
    // The window's progress rule: the status shows the bar's previous
    // position, the bar the new one.
    void show(int percent);

private:
    Reporter &reporter_;
    int step_ = 0;
    int stepCount_ = 0;
    int percent_ = 0;
    QString suffix_;
};
