#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The page of a video that carries more than picture and sound: two
// <track kind="subtitles"> files (English and German WebVTT, which yt-dlp's
// generic extractor lists as the video's subtitles) and two sources with
// chapters of their own, an MP4 and a Matroska clip.
QString DemoSubtitlesPath(); // "/subtitles"
QString DemoSubtitlesTitle();
QByteArray DemoSubtitlesPage();
QStringList DemoSubtitleLanguages(); // "en", "de"
// Served as /media/subs/LANG.vtt.
QString DemoSubtitlePath(const QString &language);
QByteArray DemoSubtitleVtt(const QString &language);

// The chapter clips, relative to the media folder: six seconds of test
// picture and tone, a key frame every second, and three chapters of two
// seconds each (DemoChapterTitles), written from an ffmetadata file.
QStringList DemoChapterClips(); // "chapters.mp4", "chapters.mkv"
QStringList DemoChapterTitles();
constexpr int kDemoChapterSeconds = 2;
