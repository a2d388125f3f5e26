#pragma once

#include "core/chapter.h"

#include <QByteArray>
#include <QString>

// The chapters of ffmpeg's metadata file (ffmpeg -i FILE -f ffmetadata -):
// its [CHAPTER] sections with TIMEBASE, START, END and title, escapes undone.
ChapterList ParseFfmetadataChapters(const QByteArray &text);

// The metadata file ffmpeg reads (-f ffmetadata -i FILE) for these chapters,
// in milliseconds, their titles escaped.
QByteArray FfmetadataText(const ChapterList &chapters);

// Whether a result of this extension holds chapters in its container
// (MP4, M4A, M4V, MOV, MKV, MKA, WebM), and ffmpeg's muxer for it.
bool ContainerHoldsChapters(const QString &extension);
QString ChapterMuxer(const QString &extension);
