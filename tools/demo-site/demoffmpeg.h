#pragma once

#include <QString>
#include <QStringList>

// Runs ffmpeg with args to its end (two minutes at most) when making the
// demo media; true when it ended well.
bool RunDemoFfmpeg(const QString &ffmpeg, const QStringList &args);
