#pragma once

#include <QMetaType>
#include <QString>

// How a job ended: one value, whatever the ending.
struct JobResult {
    enum class Status { Done, Failed, Cancelled };
    Status status = Status::Failed;
    QString path;  // the finished file (Done)
    QString error; // the cause in plain words (Failed)
};
Q_DECLARE_METATYPE(JobResult)
