#pragma once

#include "core/audiooptions.h"

#include <QString>

// How an "Audio only " job turns the download into its result.
struct AudioPlan {
    bool normalize = false;    // a normalisation step follows the conversion
    bool decodeFirst = false;  // ffmpeg only decodes (to aou.wav); the normaliser encodes once
    QString conversionOptions; // what ffmpeg is given
    QString convertedExtension;
};

// row: of the audio format list (-1 or beyond: none chosen, the conversion
// then fails as it always has). Peak admits the MP3 and WAV rows and the
// modern ones, loudness every row but the kept sound's, ReplayGain the rows
// whose container carries its tags.
//
// Every row but the kept sound's reaches its channels and rate the same way:
// ffmpeg's default mixing matrix, scaled so that no sum can pass full scale
// (what ffmpeg does for integer samples, here for all), computed in float;
// no tag of the source is copied (the tag step writes the result's own).
// When the normaliser encodes, ffmpeg decodes to 32-bit float WAV already in
// the row's channels and rate, so the gain is measured and capped on the
// signal the row writes.
AudioPlan PlanAudio(int row, bool normalize, const AudioOptions &options);

// The ffmpeg options that bring the sound to the row's channels and rate
// (its "-ac" and "-ar" and the mixing above), without a codec.
QString RowLayoutOptions(int row);

// The container the kept sound goes into, by its codec as ffmpeg's
// description names it (the report's "Audio:" line): AAC and ALAC ".m4a",
// Opus ".opus", Vorbis ".ogg", MP3 ".mp3", FLAC ".flac", anything else
// (or no sound at all) ".mka".
QString OriginalAudioExtension(const QString &audioLine);
