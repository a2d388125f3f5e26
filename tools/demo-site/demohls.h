#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The demo site's HLS set for the segment fetch's tests and benchmark: one
// clip of test picture and tone (H.264/AAC) cut by ffmpeg into segments of
// half a second, in the forms a playlist can take. Served under
// DemoHlsSetPath() as
//   index.m3u8   a media playlist of MPEG-TS segments s0.ts, s1.ts, ...
//   ranges.m3u8  the same clip as one file (all.ts) of EXT-X-BYTERANGE segments
//   aes.m3u8     MPEG-TS segments e0.ts, ... encrypted with AES-128 (key.bin, an IV)
//   fmp4.m3u8    fragmented MP4 segments f0.m4s, ... after an EXT-X-MAP init.mp4
//   master.m3u8  a master playlist naming index.m3u8 and ranges.m3u8
//   clip.mp4     the clip itself, for comparison
QString DemoHlsSetPath(); // "/hlsset"
// The segments of index.m3u8 (and of each other form).
int DemoHlsSetSegments();
// Seconds of the clip.
double DemoHlsSetSeconds();

// A media playlist that stays open (no EXT-X-ENDLIST), as a live stream's
// does, naming the set's first segments.
QByteArray DemoLivePlaylist();
