#pragma once

class QProcess;

// Ties a child process to our life: set up before start(), it makes the
// kernel kill the child (SIGKILL) when the thread that started it ends,
// whatever ends it, SIGKILL of the whole process included. A child that
// starts after we have already gone ends at once. For every child we start:
// ffmpeg, its probes, lame. Start a child from a thread that outlives it.
void DieWithUs(QProcess &process);

// Ends a running child and waits for it: asks it to stop (SIGTERM), kills it
// when it has not ended after terminateWaitMs, then waits for the kill to take
// effect. Returns at once when the child is not running.
void StopChild(QProcess &process, int terminateWaitMs = 3000);
