#pragma once

#include "core/audiooptions.h"

#include <QString>

#include <optional>

// ReplayGain 2.0 track values: the gain to -18 LUFS and the sample peak as a
// fraction of full scale (above 1 for a source that clipped).
struct ReplayGainValues {
    double gainDb = 0;
    double peak = 0;
};

// Whether the audio of this extension (".mp3", ".flac", ".ogg", ".opus",
// ".m4a") carries the tags written here.
bool CarriesTags(const QString &extension);

// The result's tags, the same set on every way a file is made: title,
// artist, date (empty ones left out) and the page address, in the comment
// field each format defines (ID3v2 COMM, Vorbis COMMENT, MP4 (c)cmt) and as a
// URL where the format has one (ID3v2 WOAS, MP4 purl). Of what the file
// held before only title, artist, album, date and track number stay, and the
// gain tags written by WriteReplayGain; an MP3 keeps an ID3v2.4 tag alone
// (no ID3v1, no APE). Pictures are left alone. In place; returns why it could
// not, empty on success.
QString WriteAudioTags(const QString &path, const AudioTags &tags);

// The gain tags of ReplayGain 2.0 as loudgain and rsgain write them:
// REPLAYGAIN_TRACK_GAIN ("-6.48 dB"), _TRACK_PEAK ("0.977112") and
// REPLAYGAIN_REFERENCE_LOUDNESS ("-18.00 LUFS") as ID3v2 TXXX frames in MP3,
// Vorbis comments in FLAC and Ogg Vorbis, iTunes freeform atoms in M4A. Opus
// takes R128_TRACK_GAIN instead (RFC 7845: a Q7.8 integer, the gain to
// -23 LUFS beside the header's output gain of 0). In place; returns why it
// could not, empty on success.
QString WriteReplayGain(const QString &path, const ReplayGainValues &values);

// The same for an album's values: REPLAYGAIN_ALBUM_GAIN and _ALBUM_PEAK
// (M4A: replaygain_album_*; Opus: R128_ALBUM_GAIN), beside the track's.
QString WriteAlbumGain(const QString &path, const ReplayGainValues &values);

// A file's place in an album: the album's title and artist (left out when
// empty) and its track number of total, written as "n/N".
struct AlbumTags {
    QString album;
    QString albumArtist;
    int track = 0; // from 1; 0: none
    int total = 0;
};
QString WriteAlbumTags(const QString &path, const AlbumTags &tags);
