#pragma once

#include <QMetaType>
#include <QString>

// How a job ended: one value, whatever the ending.
struct JobResult {
    enum class Status { Done, Failed, Cancelled };
    Status status = Status::Failed;
    QString path;  // the finished file (Done)
    QString error; // the cause in plain words (Failed)
    // The ending is already on the Reporter: the converter shows its own
    // verdict and reset at the end of its run. The front end then neither
    // resets again nor shows the error; it only names a saved file.
    bool shown = false;
};
Q_DECLARE_METATYPE(JobResult)
