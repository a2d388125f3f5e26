#pragma once

#include "pageanalysis/videoextras.h"

#include <QJsonObject>

// check --json's account of what the video carries: "subtitles" and
// "captions" (each language with its code, name and formats) and
// "chapters" (start and end in seconds, title), added to object.
void AddExtrasJson(const VideoExtras &extras, QJsonObject &object);
