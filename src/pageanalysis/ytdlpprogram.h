#pragma once

#include <QString>
#include <QStringList>

// Where yt-dlp is and how it is asked for a page.

// TAVRIX_YTDLP when set, else yt-dlp on PATH. Empty when there is none; then
// *whyMissing says so in words for the log.
QString FindYtdlp(QString *whyMissing);

// The page analysis: the whole answer as one JSON object on standard output,
// a playlist's entries as yt-dlp finds them on the page (not read one by one:
// a page of twenty players would take minutes). The user's configuration is
// ignored; userArguments (the cookie options) go before the address, which
// comes after "--", so no address is ever read as an option.
QStringList YtdlpExtractArguments(const QString &url, const QStringList &userArguments = {});

// The command as one line of text, for the log only.
QString YtdlpCommandText(const QString &program, const QStringList &args);

// True the first time in this process for this program, false afterwards:
// the version of yt-dlp (from its answer) is logged once per run.
bool TakeYtdlpVersionTurn(const QString &program);
