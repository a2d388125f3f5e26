#pragma once

#include "core/downloadkind.h"
#include "core/extraschoice.h"

#include <QString>
#include <QStringList>

#include <optional>

enum class CliCommand { Check, Download, Queue, Resume, ListFormats, Help, Version, History };

// One invocation of tavrix-cli, as typed.
struct CliOptions {
    CliCommand command = CliCommand::Help;
    QString url;       // the first address
    QStringList urls;  // download: every address on the command line
    QString batchFile; // download: a file of addresses, one a line; "-" standard input
    QString quality;   // empty: the first entry; digits: an index; else a label
    DownloadKind kind = DownloadKind::Video;
    int row = 0; // row of the video conversion or audio format list
    bool normalize = false;
    QString normalizeMode; // as given after --normalize= (empty: peak)
    bool noTags = false;
    QString folder;      // empty: the download folder of the settings file
    int connections = 0; // 1 to 16; 0: transfer.cfg's, else the default
    bool json = false;
    int entry = 0; // of a page of several videos: which one (counted from 0)
    bool entryGiven = false;
    QString items;   // of a page of several videos: which ones ("1-5,8", from 1); empty: all
    int jobs = 0;    // downloads at once, 1 to 4; 0: the default
    QString cookies; // a cookies.txt for yt-dlp, absolute
    QString browser; // the browser yt-dlp takes cookies from
    // The network: the whole program's speed limit in bytes per second (-1:
    // transfer.cfg's, 0: none).
    qint64 limitRate = -1;
    // --proxy: "none" for no proxy; unset: proxy.cfg's, else the environment's.
    std::optional<QString> proxy;
    // --proxy-ca: certificate authorities trusted for a proxy reached over
    // TLS, absolute; empty: proxy.cfg's ca-file, else the system's alone.
    QString proxyCa;
    // The history: --skip-downloaded, and the history command's own.
    bool skipDownloaded = false;
    QString search;          // history SEARCH
    QString forget;          // history --forget ID|all
    QString importFile;      // history --import FILE (yt-dlp's archive)
    QString exportFile;      // history --export FILE, - for standard output
    bool clearQueue = false; // queue --clear: the saved queue's items go, with what they kept
    // --subs, --auto-subs, --subs-beside, --subs-only
    ExtrasChoice extras;
};

// Whether a download goes through the queue: several addresses, a batch
// file, or a queue option. A single address does too once its page turns out
// to hold several videos (unless --entry chose one).
bool QueueMode(const CliOptions &options);

// The options, or the reason the command line cannot be run (a usage error).
struct CliParse {
    CliOptions options;
    QString cause;
};

// arguments: the command line without the program name.
CliParse ParseCommandLine(const QStringList &arguments);

QString UsageText();
