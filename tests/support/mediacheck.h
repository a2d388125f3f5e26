#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// What ffprobe says about a file: {"format": {...}, "streams": [...]}; empty
// when ffprobe cannot read it.
QJsonObject ProbeMedia(const QString &path);

// The first stream of the given type ("video" or "audio"), or an empty object.
QJsonObject FirstStream(const QJsonObject &probe, const QString &type);

// Generates a clip with ffmpeg's test sources: `seconds` of a test picture
// and a sine tone, in the container the file's extension names. Returns false
// when ffmpeg fails.
bool MakeClip(const QString &path, int seconds = 2, const QString &size = "320x240");
