#pragma once

#include "core/causekind.h"

#include <QMetaType>
#include <QString>

// How a job ended: one value, whatever the ending.
struct JobResult {
    enum class Status { Done, Failed, Cancelled };
    Status status = Status::Failed;
    QString path; // the finished file (Done)
    // The cause in plain words (Failed); for Done, why the file went to
    // another folder than asked, when it did.
    QString cause;
    // What kind of cause it is (Failed, Cancelled); a conversion's own
    // verdict (ffmpeg, the normalisation or the move of its output) is
    // Conversion, which the front ends show otherwise than a step before it.
    CauseKind kind = CauseKind::None;
    // Done without a download: the history's file of the video was there
    // already (path); cause says so.
    bool skipped = false;

    static JobResult done(const QString &path, const QString &cause = {}) {
        return {Status::Done, path, cause, CauseKind::None};
    }
    static JobResult failed(CauseKind kind, const QString &cause) {
        return {Status::Failed, {}, cause, kind};
    }
    static JobResult cancelled() { return {Status::Cancelled, {}, {}, CauseKind::Cancelled}; }
};
Q_DECLARE_METATYPE(JobResult)
