#pragma once

#include <QString>
#include <QStringList>

// ffmpeg's arguments that merge a picture-only and a sound-only download into
// one file by copy: the first video stream of the one, the first audio
// stream of the other. The output's extension names its container. Paths go
// as "file:" addresses, so a name with ":" or a leading "-" is only a name.
QStringList MergeArguments(const QString &video, const QString &audio, const QString &output);
