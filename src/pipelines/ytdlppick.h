#pragma once

#include "core/downloadkind.h"
#include "pageanalysis/ytdlpformats.h"

#include <QByteArray>

#include <optional>

struct YtdlpFound;

// A quality found by yt-dlp, as a download job fetches it.
struct YtdlpPick {
    QByteArray infoJson; // the page analysis's answer, for yt-dlp's --load-info-json
    YtdlpQuality quality;
};

// What a job fetches for row `quality` of a check by yt-dlp: that quality,
// or for "Audio only " the page's best sound-only stream when it has one (a
// few MB instead of the whole video). Nothing for a stream-map check or a row
// outside the list.
std::optional<YtdlpPick> PickYtdlp(const std::optional<YtdlpFound> &found, int quality,
                                   DownloadKind kind);
