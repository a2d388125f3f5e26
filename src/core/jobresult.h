#pragma once

#include <QMetaType>
#include <QString>

// How a job ended: one value, whatever the ending.
struct JobResult {
    enum class Status { Done, Failed, Cancelled };
    Status status = Status::Failed;
    QString path;  // the finished file (Done)
    // The cause in plain words (Failed); for Done, why the file went to
    // another folder than asked, when it did.
    QString error;
    // Failed by the conversion's own verdict (ffmpeg, the normalisation or
    // the move of its output) rather than by a step before it; the front
    // ends show the two differently.
    bool conversionFailed = false;
};
Q_DECLARE_METATYPE(JobResult)
