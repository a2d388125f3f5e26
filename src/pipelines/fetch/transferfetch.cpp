/*
 * Runs a single transfer into the target, from the task's own address or its pick's picture
 * stream.
 */
#include "pipelines/fetch/transferfetch.h"

void TransferFetch::begin() {
    const auto done = [this] { succeed(); };
    if (!task_.pick)
        transfer(QString::fromUtf8(task_.url), task_.target, nullptr, done);
    else
        transfer(QString::fromUtf8(task_.pick->quality.video.url), task_.target,
                 &task_.pick->quality.video, done);
}
