#pragma once

#include <QString>

// Embeds the JPEG at jpegPath as the front cover of the audio file at path,
// in place, replacing any cover it had: an APIC frame in MP3, "covr" in M4A,
// a PICTURE block in FLAC, METADATA_BLOCK_PICTURE in Ogg Vorbis and Opus.
// Returns why it could not; empty on success.
QString EmbedCover(const QString &path, const QString &jpegPath);
