#pragma once

#include "core/chapter.h"

#include <QString>

// Whether chapters of a sound file of this extension (".mp3", ".flac",
// ".ogg", ".opus") are written as tags (WriteChapterTags) rather than by
// the container.
bool CarriesChapterTags(const QString &extension);

// Writes chapters into the file at path, in place, replacing any it had: an
// MP3 gets ID3v2 CHAP frames (each with its title as TIT2) under one ordered
// top-level CTOC; FLAC, Ogg Vorbis and Opus get CHAPTERnn=HH:MM:SS.mmm and
// CHAPTERnnNAME comments (nn from 01; at most 99 chapters). Returns why it
// could not; empty on success.
// extension: the file's kind, as its final name says (a temporary name may
// have another).
QString WriteChapterTags(const QString &path, const QString &extension,
                         const ChapterList &chapters);

// Tags one piece of a split: title, album, track number/total and artist
// (left out when empty), in place, through TagLib's property interface.
// Returns why it could not; empty on success.
QString WritePieceTags(const QString &path, const QString &title, const QString &album, int track,
                       int total, const QString &artist);

// The artist a file is tagged with; empty when it has none.
QString ReadArtist(const QString &path);
