#pragma once

#include "core/audiooptions.h"
#include "core/downloadkind.h"
#include "core/extraschoice.h"
#include "core/quality.h"

#include <QString>

#include <optional>

enum class ItemState {
    Waiting,
    Checking,
    Downloading,
    Converting,
    Done,
    Failed,
    Cancelled,
    Paused
};

// One download of the queue: what a Download takes (the page, which of its
// videos, kind, format row, folder, quality, normalisation) and how far it got.
struct QueueItem {
    qint64 id = 0;
    QString pageUrl;
    int entry = -1; // a playlist's entry, -1 for a page of one video
    // A video of a list is known by what yt-dlp names it, not by its place:
    // "extractor:id", else its address (videoKey); its own address when the
    // list gives one (videoUrl, checked in place of the list's page). Empty
    // for an address added alone and in files of older versions, whose
    // items are still found by their place (entry).
    QString videoKey;
    QString videoUrl;
    QString title;       // empty: the title the check finds
    QString listedTitle; // the one the list gave it, shown until its own check names it
    int depth = 0;       // lists it was found in below the one added
    qint64 fromList = 0; // the item of the list added whole that it came from; 0: none
    DownloadKind kind = DownloadKind::Video;
    int row = -1;
    QString folder;
    QualityWish quality; // found again on the fresh check the item starts with
    bool normalize = false;
    // None: the queue's (audio.cfg, as the front end read it).
    std::optional<AudioOptions> audioOptions;
    ExtrasChoice extras; // subtitles kept with the result
    ItemState state = ItemState::Waiting;
    int percent = 0;
    QString path;            // Done
    QString cause;           // Failed, or Done placed elsewhere
    qint64 partialBytes = 0; // of partial downloads, after an attempt that stopped short
    // Added as a whole page: when the check finds several videos, the item
    // becomes one item per video of `entries` ("1-5,8", counted from 1;
    // empty: all), in its place; a page of one video is downloaded as it is.
    bool wholePage = false;
    QString entries;
};

// Still to run: waiting or paused (a restart brings running items back paused).
bool IsUnfinished(ItemState state);
// Running now: checking, downloading or converting.
bool IsRunning(ItemState state);

// The title an item is shown by: its own, else the one its list gave it;
// empty before either is known.
QString ShownTitle(const QueueItem &item);

// The state as lists show it: "waiting", "downloading 42 %", "failed: <cause>", ...
QString ItemStateText(const QueueItem &item);

// The state's name in the saved file and the CLI's JSON ("downloading"); and back.
QString ItemStateName(ItemState state);
std::optional<ItemState> ItemStateFromName(const QString &name);
