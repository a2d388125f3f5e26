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
    bool normalizable;
};

// The video conversion list: row 0 leaves the download as downloaded.
inline constexpr int kVideoRowCount = 9;
const FormatRow &VideoRow(int index); // index 0..8

// The audio output list: rows 0..4 (MP3 and WAV) admit normalisation; the
// last one keeps the downloaded sound as it is, in the container its codec
// calls for (its extension is empty here).
inline constexpr int kAudioRowCount = 12;
inline constexpr int kOriginalAudioRow = 11;
const FormatRow &AudioRow(int index); // index 0..11

QStringList VideoItemTexts();
QStringList AudioItemTexts();
