#pragma once

#include "core/queueitem.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// Where the queues and their partial downloads live across restarts:
// $XDG_STATE_HOME/Tavrix/ (default ~/.local/state/Tavrix/), made 0700, with
// its trailing "/".
QString StateFolder();

// The folder an item's partial downloads are kept in between attempts:
// StateFolder() + "partial/<id>/". Made 0700 by MakePartialFolder, which
// throws JobError when it cannot.
QString PartialFolder(qint64 id);
QString MakePartialFolder(qint64 id);

struct QueueLoad {
    QList<QueueItem> items;
    // A damaged file was renamed aside (or could not be read): says so and
    // where it went. Empty when the file loaded or did not exist.
    QString warning;
};

// The items saved in path; a missing file is an empty queue. A file that is
// not a queue (bad JSON, a wrong shape, an unknown state) is renamed to
// path + ".damaged-<date and time>" and reported, never read as empty.
QueueLoad LoadQueue(const QString &path);

// Writes the items whole and atomically: a temporary file in the same
// folder, fsync, rename over path, fsync of the folder. False with *error
// (the cause) when it cannot; the file on disk is then the previous one.
bool SaveQueue(const QString &path, const QList<QueueItem> &items, QString *error);

// Texts (title, cause) and a finished item's address are saved without their
// credentials (WithoutUserInfo): nothing will request them again.
QJsonObject QueueItemToJson(const QueueItem &item);
// Nothing for an object that is not an item (missing id or address, unknown state).
std::optional<QueueItem> QueueItemFromJson(const QJsonObject &object);
