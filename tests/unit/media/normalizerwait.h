#pragma once

#include "core/jobprogress.h"
#include "media/normalizer.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

// A task as the audio pipeline hands it over with the default options:
// the gain applied, the (empty) tags written.
inline NormalizeTask TaskFor(int row, const QString &input, const QString &output) {
    NormalizeTask task;
    task.input = input;
    task.output = output;
    task.row = row;
    return task;
}

// Starts the normaliser's job and waits for its one end.
inline NormalizeResult RunToEnd(Normalizer &normalizer, const NormalizeTask &task,
                                JobProgress &progress) {
    QSignalSpy finished(&normalizer, &Normalizer::finished);
    normalizer.start(task, progress);
    if (finished.isEmpty()) {
        EXPECT_TRUE(finished.wait(120000));
    }
    EXPECT_EQ(finished.size(), 1);
    return finished.isEmpty() ? NormalizeResult{} : finished.first().at(0).value<NormalizeResult>();
}

// The progress of a job whose step step of count has just run (the
// conversion before the normalisation).
inline void AtStep(JobProgress &progress, int step, int count) {
    progress.setStepCount(count);
    for (int i = 0; i < step; ++i)
        progress.advance();
}
