#pragma once

#include "core/quality.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdio>

// Text that came from the network (titles, addresses) can hold control
// characters (a title is percent-decoded); on a terminal they would act as
// escape sequences, so there they show as "?".
QString Printable(const QString &text);

bool IsTerminal(std::FILE *stream);

// The width of the terminal stream writes to; 80 when it tells none.
int TerminalColumns(std::FILE *stream);

// What tavrix-cli prints (lines, JSON) carries every address without its
// credentials (WithoutUserInfo).

// One line on the stream; control characters neutralised when it is a terminal.
void PrintLine(std::FILE *stream, const QString &text);

// The object as one line of compact JSON on standard output.
void PrintJson(const QJsonObject &object);

// [{"index": i, "label": ..., "url": ..., "format": ...}, ...]; "format"
// (yt-dlp's format selection) only for the qualities yt-dlp found.
QJsonArray QualitiesJson(const QList<Quality> &qualities);

// --list-formats: both format tables with their row numbers.
void PrintFormats(bool json);
