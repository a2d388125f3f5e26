#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// How a yt-dlp job ended.
enum class YtdlpStatus { Done, Failed, Cancelled };

// The end of one yt-dlp run; error is the cause in plain words when it failed.
struct YtdlpRunEnd {
    YtdlpStatus status = YtdlpStatus::Failed;
    QString error;
};

// The end of a page analysis by yt-dlp: on Done, the JSON as printed (kept
// for a later --load-info-json) and its parsed object.
struct YtdlpExtractResult {
    YtdlpStatus status = YtdlpStatus::Failed;
    QByteArray json;
    QJsonObject info;
    QString error;
};

// The end of a download by yt-dlp: on Done, the file it wrote.
struct YtdlpDownloadResult {
    YtdlpStatus status = YtdlpStatus::Failed;
    QString path;
    QString error;
};
