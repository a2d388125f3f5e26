#pragma once

#include "pipelines/fetch/fetchstrategy.h"

// A yt-dlp quality of a picture-only and a sound-only stream: each through
// our own transfer, or, an HLS media playlist, through our own segment
// fetch (HlsFetch, into a file of its own), one bar over the two when both
// are plain streams and the sound's size is known, then ffmpeg merges them
// by copy into the target. Kept parts stay until their merge is recorded,
// so a later attempt merges again. A side our HLS fetch does not take (a
// live playlist, DRM) hands the whole pair to yt-dlp.
class PairFetch : public FetchStrategy {
    Q_OBJECT
public:
    using FetchStrategy::FetchStrategy;

private:
    void begin() override;
    // One side to path, then next.
    void fetchSide(const YtdlpStream &stream, const QString &path, Next next);
    void fetchHls(const YtdlpStream &stream, const QString &path, Next next);
    void handOver(const QString &why);
    void merge(const QString &video, const QString &audio);
};
