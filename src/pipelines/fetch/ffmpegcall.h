#pragma once

#include "core/canceltoken.h"
#include "core/causekind.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// How an ffmpeg a fetch ran to finish its download (a remux, a merge) ended.
struct FfmpegEnd {
    bool ok = false;
    CauseKind kind = CauseKind::None;
    QString cause; // when not ok: what failed, and ffmpeg's last word on it
};

// Runs ffmpeg (program with arguments) as our child, killed when token
// fires, and calls done once when it has ended or could not start. A
// failure's cause is failed + ": " + the last line ffmpeg wrote to its
// standard error (else why it did not start), of the kind the system's
// words in it say (a full disk is the user's side), else the tool's; an
// ffmpeg that did not start at all is the tool's.
void RunFfmpeg(QObject *parent, CancelToken &token, const QString &program,
               const QStringList &arguments, const QString &failed,
               std::function<void(const FfmpegEnd &)> done);
