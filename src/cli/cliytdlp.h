#pragma once

#include <QStringList>

// "tavrix-cli ytdlp update" and "tavrix-cli ytdlp status"; arguments after
// "ytdlp". Returns the exit code.
int RunYtdlpCommand(const QStringList &arguments);
