#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Pages of the kind other video sites serve, without a stream map: Tavrix
// reads them through yt-dlp's generic extractor.

// A <video> element with three <source> files of different sizes and
// containers: the 360p MP4, the demo clip.mp4 (240p) and clip.webm (240p).
QString DemoHtml5Path();
QByteArray DemoHtml5Page();
QStringList DemoHtml5Labels(); // what Check Url lists, in order
QString DemoHtml5Title();      // the title Check Url shows

// A <video> whose source is an HLS master playlist of two variants (360p and
// 240p, MPEG-TS segments of one second).
QString DemoHlsPath();
QByteArray DemoHlsPage();
QByteArray DemoHlsMaster(); // served as /media/hls/master.m3u8

// Three <video> elements, one per demo clip (clip.mp4, clip.webm, clip.3gp):
// yt-dlp's generic extractor reads the page as a playlist of three videos,
// titled DemoSeveralTitle() + " (1)", " (2)", " (3)".
QString DemoSeveralPath();
QByteArray DemoSeveralPage();
QString DemoSeveralTitle();
QStringList DemoSeveralClips(); // the clips in page order

// The media files the two pages need beside the demo clips, relative to the
// media folder.
QString DemoHtml5Clip();       // "clip360.mp4"
QStringList DemoHlsVariants(); // "v360", "v240": folders under hls/

// The Content-Type a file is served with, from its name's extension.
QByteArray MediaType(const QString &name);
