#pragma once

#include "core/jobresult.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The end of one yt-dlp run; cause says in plain words why it failed.
struct YtdlpRunEnd {
    JobResult::Status status = JobResult::Status::Failed;
    QString cause;
};

// The end of a page analysis by yt-dlp: on Done, the JSON as printed (kept
// for a later --load-info-json) and its parsed object.
struct YtdlpExtractResult {
    JobResult::Status status = JobResult::Status::Failed;
    QByteArray json;
    QJsonObject info;
    QString cause;
    bool timedOut = false; // failed for yt-dlp's time limit: no answer about the page
};

// The end of a download by yt-dlp: on Done, the file it wrote.
struct YtdlpDownloadResult {
    JobResult::Status status = JobResult::Status::Failed;
    QString path;
    QString cause;
};
