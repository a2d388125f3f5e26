#pragma once

#include <QByteArray>
#include <QString>

class Reporter;

// How long ffmpeg may take to describe a file before it is ended.
constexpr int kProbeTimeLimitMs = 15000;

// Has ffmpeg describe FileName (ffmpeg -y -i FileName, no output file) and
// returns one piece of its report by SId: 1 the "Input #0" line, 2 the
// duration in whole seconds, 3 the last "Video:" line, 4 the last "Audio:"
// line; "error" for a piece the report lacks and for any other SId, "1000"
// for a missing duration. Logs the report and stores a found duration in
// Duration. An empty ffmpegProgram means the default ffmpeg. A child that has
// not ended within timeLimitMs is ended and its report read as far as it got;
// one that crashed gives no report (every piece "error"). ffmpeg ends a
// description with status 1 ("no output file"): that is its normal end here.
// The child dies with us (DieWithUs).
// Throws JobError when ffmpeg is missing or cannot be started.
QString GetVideoMeta(Reporter &reporter, int SId, const QString &FileName,
                     const QString &ffmpegProgram = {}, int timeLimitMs = kProbeTimeLimitMs);

// The same on a report already read: logs it, stores the duration and returns
// the piece SId selects.
QString ReadVideoMeta(Reporter &reporter, int SId, const QByteArray &report);
