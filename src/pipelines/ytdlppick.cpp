/*
 * Turns a row of a finished check into what a job needs, and yields nothing for a row it cannot
 * serve.
 */
#include "pipelines/ytdlppick.h"

#include "pageanalysis/pagecheck.h"

std::optional<YtdlpPick> PickYtdlp(const std::optional<YtdlpFound> &found, int quality,
                                   DownloadKind kind) {
    if (!found || quality < 0 || quality >= found->media.qualities.size())
        return std::nullopt;
    YtdlpPick pick{found->json, found->media.qualities.at(quality)};
    if (kind == DownloadKind::Audio && found->media.bestAudio) {
        const YtdlpStream &audio = *found->media.bestAudio;
        // The container is the audio stream's own extension, as no second stream joins it.
        pick.quality = MakeYtdlpQuality(audio, std::nullopt, audio.ext);
    }
    return pick;
}
