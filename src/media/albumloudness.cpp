#include "media/albumloudness.h"

#include "media/audiodecoder.h"
#include "media/audiolevel.h"
#include "media/loudnessmeter.h"
#include "media/pipeddecoder.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr qsizetype kBlockFrames = 4096;

// Reads the decoder to its end into a meter of its own; the meter is kept
// for the album's measurement.
template <typename Decoder>
std::unique_ptr<LoudnessMeter> meter(Decoder &decoder, TrackLoudness &track,
                                     const std::atomic_bool &cancelled) {
    auto meter = std::make_unique<LoudnessMeter>(decoder.channels(), decoder.sampleRate(), false);
    std::vector<float> samples(std::size_t(kBlockFrames * decoder.channels()));
    while (decoder.isActive() && !cancelled.load(std::memory_order_relaxed)) {
        const qsizetype frames = decoder.read(samples.data(), kBlockFrames);
        track.peak = std::max(track.peak, BlockPeak(samples.data(), frames * decoder.channels()));
        meter->add(samples.data(), frames);
    }
    track.error = decoder.errorString();
    if (!track.error.isEmpty())
        return nullptr;
    track.integrated = meter->integrated();
    return meter;
}

} // namespace

AlbumLoudness MeasureAlbum(const QStringList &files, const QString &ffmpeg,
                           const std::atomic_bool &cancelled) {
    AlbumLoudness album;
    std::vector<std::unique_ptr<LoudnessMeter>> meters;
    for (const QString &file : files) {
        TrackLoudness track;
        std::unique_ptr<LoudnessMeter> measured;
        if (AudioDecoder decoder(file); decoder.isOpen()) {
            measured = meter(decoder, track, cancelled);
        } else {
            PipedDecoder piped(ffmpeg, file);
            measured = meter(piped, track, cancelled);
        }
        if (cancelled.load()) {
            album.cancelled = true;
            return album;
        }
        if (measured) {
            album.peak = std::max(album.peak, track.peak);
            meters.push_back(std::move(measured));
        }
        album.tracks.append(track);
    }
    std::vector<const LoudnessMeter *> all;
    for (const auto &m : meters)
        all.push_back(m.get());
    album.integrated = LoudnessMeter::integratedOf(all);
    return album;
}
