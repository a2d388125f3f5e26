#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QSize>
#include <QString>

// What ffprobe says about a file: {"format": {...}, "streams": [...]}; empty
// when ffprobe cannot read it.
QJsonObject ProbeMedia(const QString &path);

// The first stream of the given type ("video" or "audio"), or an empty object.
QJsonObject FirstStream(const QJsonObject &probe, const QString &type);

// The size of the picture attached to a file as its cover (ffprobe's
// attached_pic stream); empty when it has none.
QSize AttachedPicture(const QString &path);

// Generates a clip with ffmpeg's test sources: `seconds` of a test picture
// and a sine tone, in the container the file's extension names. Returns false
// when ffmpeg fails.
bool MakeClip(const QString &path, int seconds = 2, const QString &size = "320x240");
