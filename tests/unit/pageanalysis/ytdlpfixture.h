#pragma once

#include "mediaserver.h"
#include "pageanalysis/ytdlpextract.h"
#include "pipelines/fetch/ytdlpdownload.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// The yt-dlp tests' material: small media made once per build with ffmpeg,
// and the pages Debian's yt-dlp reads with its generic extractor.

// The folder of the media, made on the first call (under the build folder,
// shared by the test processes); empty when ffmpeg fails. It holds
//   clip360.mp4, clip240.mp4 (H.264/AAC), clip120.webm (VP8/Vorbis),
//   hls/master.m3u8 with hls/v360 and hls/v240 (MPEG-TS segments),
//   video.mp4 (H.264 only), audio.m4a (AAC only), audio.webm (Opus only),
//   hls/tracks.m3u8: the picture-only hls/vonly with two sound tracks, both
//   hls/aonly, named "Français" and "日本語 (TV)!".
QString YtdlpMediaDir();

// Starts server and serves on it:
//   /html5.html   a <video> with three <source> files
//   /hls.html     a <video> whose source is the HLS master playlist
//   /og.html      an og:video meta tag naming /media/clip240.mp4
//   /tracks.html  a <video> whose source is hls/tracks.m3u8
//   /two.html     two <video>s: the HLS master playlist, then clip240.mp4
//   /media/...    every file of the media folder (the direct addresses)
//   /bigsite/...  the stand-in's picture-only, sound-only (M4A, WebM) and whole streams,
//                 answered only with the Referer its JSON names
// Returns the media folder (YtdlpMediaDir), empty when the media, the server
// or a route could not be set up.
QString ServeYtdlpSite(MediaServer &server);

// The stand-in program and its fixture folder.
QString StandinProgram();

// Sets an environment variable for the scope, restoring it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QByteArray &value);
    ~ScopedEnv();

private:
    const char *name_;
    QByteArray old_;
    bool had_;
};

// Runs the job to its end (at most limitMs), the event loop turning meanwhile.
YtdlpExtractResult RunExtract(YtdlpExtract &job, const QString &url, int limitMs = 60000);
YtdlpDownloadResult RunDownload(YtdlpDownload &job, const YtdlpDownload::Request &request,
                                int limitMs = 60000);

// Runs a program to its end; true for exit code 0.
bool RunProgram(const QString &program, const QStringList &args);

// Whether process pid ends within two seconds: a child that outlived its
// parent is reaped by init a moment after it ends.
bool EndsSoon(pid_t pid);
