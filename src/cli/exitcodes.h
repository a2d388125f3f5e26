#pragma once

// What tavrix-cli returns; an interrupted job returns 128 + the signal number
// (130 for SIGINT), as shells do.
enum ExitCode : int {
    ExitDone = 0,
    ExitFailed = 1, // the job or the check failed; the status text is on standard error
    ExitUsage = 2,
    ExitSignalBase = 128,
};

// Not an exit code: the command goes on from the event loop and says its
// code when it ends.
inline constexpr int ExitLater = -1;
