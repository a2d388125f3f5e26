#pragma once

#include "core/audiooptions.h"

#include <QString>

#include <optional>

// ReplayGain 2.0 track values: the gain to -18 LUFS and the sample peak as a
// fraction of full scale.
struct ReplayGainValues {
    double gainDb = 0;
    double peak = 0;
};

// Whether the audio of this extension (".mp3", ".flac", ".ogg", ".opus",
// ".m4a") carries the tags written here.
bool CarriesTags(const QString &extension);

// Writes title, artist, date and comment (empty ones left out) and, when
// given, REPLAYGAIN_TRACK_GAIN / _PEAK (ID3v2 TXXX in MP3, Vorbis comments in
// FLAC and Ogg, freeform atoms in M4A) into the file at path, in place.
// Returns why it could not; empty on success.
QString WriteAudioTags(const QString &path, const AudioTags &tags,
                       const std::optional<ReplayGainValues> &replayGain);
