#pragma once

#include "pipelines/fetch/fetchstrategy.h"

// A format our transfer does not speak (HLS, DASH segments, ...): yt-dlp
// downloads it itself, and its finished file takes the target's name.
class YtdlpFetch : public FetchStrategy {
    Q_OBJECT
public:
    using FetchStrategy::FetchStrategy;

private:
    void begin() override;
    void extractAgainForYtdlp(int status);

    QByteArray freshInfo_; // the video's JSON after reading the page again
};
