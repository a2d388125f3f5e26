#pragma once

#include <QString>
#include <QStringList>

// One output format: the list's item text, the output extension (with its
// dot, empty for "same as downloaded") and the ffmpeg options placed between
// the input and the output file.
struct FormatRow {
    const char *itemText;
    const char *extension;
    const char *arguments;
    bool normalizable; // peak mode and the live box admit it
    // The most channels the codec takes (0: any); a source with more is
    // mixed down to stereo, a mono one stays mono.
    int maxChannels = 0;
};

// The video conversion list: row 0 leaves the download as downloaded.
inline constexpr int kVideoRowCount = 9;
const FormatRow &VideoRow(int index); // index 0..8

// The audio output list: rows 0..4 (MP3 and WAV) admit normalisation; row 11
// keeps the downloaded sound as it is, in the container its codec calls for
// (its extension is empty here). Rows 12..15 come after it so that the
// saved indexes keep their meaning: current codecs at the source's own
// channels, every normalise mode admitted.
inline constexpr int kAudioRowCount = 16;
inline constexpr int kOriginalAudioRow = 11;
inline constexpr int kFirstModernAudioRow = 12;
const FormatRow &AudioRow(int index); // index 0..15

QStringList VideoItemTexts();
QStringList AudioItemTexts();
