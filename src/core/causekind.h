#pragma once

#include <QString>

// Why a job or a check failed, as a value beside the cause's words: the front
// ends choose their texts by it, never by reading the words.
enum class CauseKind {
    None,            // nothing failed
    Cancelled,       // Cancel, an interrupt, the window closing
    Network,         // the connection: refused, reset, timed out, stalled
    Server,          // the server's answer: an error status, an empty, short or changed body
    Local,           // our side's files and folders: missing, read-only, full, no file name
    Conversion,      // ffmpeg's conversion, the normalisation, or the placing of their result
    UnsupportedPage, // the address is no watch page of the site
    NoVideo,         // the page lists no video, or not the one or the quality asked for
    Tool,            // a program we run (yt-dlp, ffmpeg's merge) failed or is missing
    Internal,        // a step of ours failed without a cause of the system
};

// The kind of a failure that a program we run describes in its own words
// (yt-dlp, ffmpeg, a QProcess error): Local when the words name a cause of
// the file system (a full or read-only disk, a missing folder, no
// permission), else otherwise. Their words are all we have of it.
CauseKind SystemCauseIn(const QString &said, CauseKind otherwise);
