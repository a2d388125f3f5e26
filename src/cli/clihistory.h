#pragma once

#include "cli/cliargs.h"

// tavrix-cli history: lists or searches what was downloaded, forgets an
// entry or all, imports or exports a yt-dlp archive file. The exit code.
int RunHistory(const CliOptions &options);
