#pragma once

#include "core/audiooptions.h"

#include <QString>
#include <QStringList>

class QProcess;
class Reporter;

// How ffmpeg is called: the program, its argument vector and the one-line
// command text the log shows.

// ffmpeg beside our executable, else from PATH; empty when neither has it.
QString DefaultFfmpeg();

// -y -i <input> <options split on blanks> <extra> <output>: each path and
// each extra argument is one argument, whatever characters it holds.
QStringList ConversionArguments(const QString &input, const QString &options, const QString &output,
                                const QStringList &extra = {});

// -metadata title=... and so on for the fields of tags that are not empty:
// ffmpeg writes them in the container's own form.
QStringList MetadataArguments(const AudioTags &tags);

// The conversion as one line of text, for the log only.
QString ConversionCommandText(const QString &program, const QString &input, const QString &options,
                              const QString &output);

// Starts program with args, standard error merged into standard output and
// standard input on the null device, so ffmpeg never waits for a key. Throws
// JobError, after a log line that names the program, when it is missing or
// cannot be started.
void StartFfmpeg(QProcess &process, Reporter &reporter, const QString &program,
                 const QStringList &args);
