#pragma once

#include "core/fileutil.h"

#include <QSet>
#include <QString>

// Where the queues and their partial downloads live across restarts:
// $XDG_STATE_HOME/Tavrix/ (default ~/.local/state/Tavrix/), with its trailing
// "/". It is private like the temporary folder: made 0700, and nothing in it
// is followed, chmod'ed or deleted through a link. A link, or anything else
// that is not a folder of ours, standing under that name is set aside
// (renamed to Tavrix.aside-<date and time>, what it points to untouched) and
// a new folder is made; when it cannot be set aside, a folder in the private
// temporary folder stands in for it for the rest of the process. Either is
// said on standard error.
QString StateFolder();

// The folder an item's partial downloads are kept in between attempts:
// StateFolder() + "partial/<id>/".
QString PartialFolder(qint64 id);
// Makes PartialFolder(id) a private folder of ours: a link at partial or at
// partial/<id> is removed (only the link), anything else that is not a
// folder of ours is set aside, and among its files a link, FIFO or device
// (which yt-dlp or ffmpeg would open by name) is removed; each is said.
// Throws JobError, with the cause, when no such folder can be had.
QString MakePartialFolder(qint64 id);
// PartialFolder(id), opened without following a link anywhere below the
// state folder; invalid when there is no such folder of ours.
Descriptor OpenPartialFolder(qint64 id);

// Removes from PartialFolder(id) what Tavrix made there (the names starting
// "download" or ".download"), then the folder once nothing else is in it; a
// link there is removed itself, never followed.
void RemovePartialFolder(qint64 id);
// The same for every partial folder whose id is not in owned (ids as text),
// and for a link standing at partial or at any id's name.
void RemoveOrphanPartials(const QSet<QString> &owned);

// Clears the way for a lock file name in the state folder: anything but a
// regular file standing there (a link, a FIFO, a folder) is removed, a
// folder set aside, and said; so taking the lock never follows a link and
// never waits on a FIFO.
void ClearStateLock(const QString &name);
