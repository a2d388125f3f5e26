#pragma once

#include "media/normalizer.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

// Starts the normaliser's job and waits for its one end.
inline NormalizeResult RunToEnd(Normalizer &normalizer) {
    QSignalSpy finished(&normalizer, &Normalizer::finished);
    normalizer.start();
    if (finished.isEmpty()) {
        EXPECT_TRUE(finished.wait(120000));
    }
    EXPECT_EQ(finished.size(), 1);
    return finished.isEmpty() ? NormalizeResult{} : finished.first().at(0).value<NormalizeResult>();
}
