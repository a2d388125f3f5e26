#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Reading ffmpeg's progress lines ("... time=00:00:10.01 bitrate=...").

// The decimal seconds of a clock time hh:mm:ss; a field that does not read as
// a number counts 0 ("01:02:03" gives "3723").
QString ClockSeconds(const QString &clock);

// The text without the spaces and control characters at either end.
QString TrimControls(const QString &text);

// The progress time of an output chunk that contains "time=": the value of
// its last progress line, cut at the first "." and turned into seconds when
// it is a clock time. A time without a fractional part or a time ffmpeg
// reports as unavailable yields text that is not a number.
QString ProgressTime(const QString &chunk);

// What one parsed progress time does to the runner's state.
struct ProgressStep {
    qint32 progressSeconds = 0;
    qint32 duration = 0;
    // Bar position and percentage; empty when the time is not a number, in
    // which case the bar and the status line stay as they are.
    std::optional<int> percent;
};

// Applies a non-empty progress time: the position in seconds is limited to
// the source length, the length is raised to 1 second, and the percentage is
// kept within 1 and the bar's maximum.
ProgressStep ApplyProgressTime(const QString &time, qint32 duration, int barPosition,
                               int barMaximum);
