#pragma once

#include "core/audiooptions.h"
#include "core/queuesettings.h" // SkipDownloaded
#include "core/ytdlpoptions.h"
#include "pipelines/transferoptions.h"

#include <QByteArrayList>

#include <memory>

class DownloadHistory;

// The history the queue's runs look in and write to; none: no history.
struct HistoryUse {
    std::shared_ptr<DownloadHistory> history;
    SkipDownloaded skip = SkipDownloaded::ListedVideos;
};

// What the queue's downloads take from the settings, handed down by the
// front end as values: no part of a download reads a settings file.
struct JobSettings {
    TransferOptions transfer;
    AudioOptions audio; // for an item that asks for no mode of its own
    YtdlpUserOptions ytdlp;
    QByteArrayList removalList; // stripped from stream addresses by the item's check
    HistoryUse history;
    // Where the item keeps its download for its album (DownloadRequest::keepDownload).
    QString keepDownload;
};
