#pragma once

#include <QList>
#include <QString>

#include <optional>

// The videos of a page that a selection names: "1-5,8" (counted from 1, as
// yt-dlp's --playlist-items counts), in page order, each once, as indexes
// from 0 below count; an empty selection names all. Nothing for a selection
// that does not parse (ranges must go upwards, numbers start at 1).
std::optional<QList<int>> SelectEntries(const QString &selection, int count);
