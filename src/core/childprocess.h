#pragma once

#include <memory>

class QProcess;

// Ties a child process to our life: set up before start(), it makes the
// kernel kill the child (SIGKILL) when the thread that started it ends,
// whatever ends it, SIGKILL of the whole process included. A child that
// starts after we have already gone ends at once. For every child we start:
// ffmpeg, its probes, lame, yt-dlp. Start a child from a thread that outlives it.
// Own: the child also leads a process group of its own, so that ending the
// group ends whatever it started (yt-dlp runs ffmpeg for some downloads).
enum class ChildGroup { Ours, Own };
void DieWithUs(QProcess &process, ChildGroup group = ChildGroup::Ours);

// How long an ended child may take over SIGTERM before it is killed.
inline constexpr int kChildGraceMs = 3000;

// Ends a child without waiting for it: asks it to stop (SIGTERM) and
// returns; a child still running after graceMs is killed. The process
// object goes with the child: nothing of it reaches its receivers any more,
// it is watched from the application's thread and deleted once the child
// has ended (one that is not running, later). A child still ending when the application goes is
// killed then, so none outlives the program.
void StopChild(std::unique_ptr<QProcess> process, int graceMs = kChildGraceMs);
