#pragma once

#include <QString>
#include <QStringList>

// Where yt-dlp is and how it is asked for a page.

// TAVRIX_YTDLP when set, else yt-dlp on PATH. Empty when there is none; then
// *whyMissing says so in words for the log.
QString FindYtdlp(QString *whyMissing);

// The page analysis: the whole answer as one JSON object on standard output.
// The address comes after "--", so no address is ever read as an option.
QStringList YtdlpExtractArguments(const QString &url);

// The command as one line of text, for the log only.
QString YtdlpCommandText(const QString &program, const QStringList &args);

// True the first time in this process for this program, false afterwards:
// the version of yt-dlp is logged once per run.
bool TakeYtdlpVersionTurn(const QString &program);
