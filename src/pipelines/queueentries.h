#pragma once

#include "core/queueitem.h"
#include "pageanalysis/ytdlpformats.h"

#include <QList>
#include <QString>

#include <optional>

// The videos of a page that a selection names: "1-5,8" (counted from 1, as
// yt-dlp's --playlist-items counts), in page order, each once, as indexes
// from 0 below count; an empty selection names all. Nothing for a selection
// that does not parse (ranges must go upwards, numbers start at 1).
std::optional<QList<int>> SelectEntries(const QString &selection, int count);

// The item of one video of a list, made from the item of the list (its
// choices) and the list's entry number `entry` (from 0): known by its key,
// read at its own address when the list names one yt-dlp can read (else
// found again in its list), titled as the list titles it until its own check
// names it, waiting. Its id is left for the queue to give.
QueueItem ListedVideo(const QueueItem &list, const YtdlpEntry &listed, int entry);

// Two items that fetch the same file: the same video with the same choices.
bool SameChoices(const QueueItem &a, const QueueItem &b);
