#pragma once

class QProcess;

// Ties a child process to our life: set up before start(), it makes the
// kernel kill the child (SIGKILL) when this process ends, whatever ends it,
// SIGKILL included. A child that starts after we have already gone ends at
// once. For every child we start: ffmpeg, its probes, lame.
void DieWithUs(QProcess &process);
