#pragma once

#include "core/queueitem.h"
#include "core/statefolder.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The largest saved queue read: far beyond any real one (a few hundred
// bytes an item).
inline constexpr qint64 kLargestSavedQueue = 8 << 20;

struct QueueLoad {
    QList<QueueItem> items;
    // A damaged file was renamed aside (or could not be read): says so and
    // where it went. Empty when the file loaded or did not exist.
    QString warning;
};

// The items saved in path; a missing file is an empty queue. A file that is
// not a queue (bad JSON, a wrong shape, an unknown state), and anything at
// path that is not a regular file of at most kLargestSavedQueue bytes (a
// link, a FIFO, a folder), is renamed to path + ".damaged-<date and time>"
// and reported, never read as empty and never waited on.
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
