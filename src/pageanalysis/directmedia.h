#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// What yt-dlp's generic extractor answers for an address that serves a
// video or a sound itself (Content-Type video/* or audio/*): its file's stem
// as id and title, one http format of the address, its extension from the
// address's name when that is a media extension, else from the type; a
// sound has no picture (vcodec "none"). The check takes it as yt-dlp's
// answer, so the address goes to our transfer without starting yt-dlp.
QJsonObject DirectMediaInfo(const QString &address, const QByteArray &mediaType);
