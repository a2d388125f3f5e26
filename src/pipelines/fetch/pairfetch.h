#pragma once

#include "pipelines/fetch/fetchstrategy.h"

// A yt-dlp quality of a picture-only and a sound-only stream: both through
// our own transfer, one bar over the two when the sound's size is known,
// then ffmpeg merges them by copy into the target. Kept parts stay until
// their merge is recorded, so a later attempt merges again.
class PairFetch : public FetchStrategy {
    Q_OBJECT
public:
    using FetchStrategy::FetchStrategy;

private:
    void begin() override;
    void merge(const QString &video, const QString &audio);
};
