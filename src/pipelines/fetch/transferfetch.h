#pragma once

#include "pipelines/fetch/fetchstrategy.h"

// One whole stream through our own transfer: a stream-map quality's
// address, or a yt-dlp format of a plain http(s) address with its headers.
class TransferFetch : public FetchStrategy {
    Q_OBJECT
public:
    using FetchStrategy::FetchStrategy;

private:
    void begin() override;
};
