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
// then fails as it always has). Peak admits the MP3 and WAV rows, loudness
// every row but the kept sound's, ReplayGain the rows whose container carries
// its tags.
AudioPlan PlanAudio(int row, bool normalize, const AudioOptions &options);

// The container the kept sound goes into, by its codec as ffmpeg's
// description names it (the report's "Audio:" line): AAC and ALAC ".m4a",
// Opus ".opus", Vorbis ".ogg", MP3 ".mp3", FLAC ".flac", anything else
// (or no sound at all) ".mka".
QString OriginalAudioExtension(const QString &audioLine);
