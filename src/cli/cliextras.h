#pragma once

#include "core/extraschoice.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

// tavrix-cli's options for what a download keeps beside picture and sound:
// --subs LANGS, --auto-subs, --subs-beside, --subs-only, --split-chapters.
QList<QCommandLineOption> ExtrasOptions();
// Whether the command line names any of them.
bool ExtrasOptionsSet(const QCommandLineParser &parser);
// Reads them into *choice; the usage error, or empty.
QString ReadExtrasOptions(const QCommandLineParser &parser, ExtrasChoice *choice);
// Their lines of the usage text.
QString ExtrasUsage();
