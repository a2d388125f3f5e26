#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Where yt-dlp is and how it is asked for a page.

// TAVRIX_YTDLP when set, else yt-dlp on PATH. Empty when there is none; then
// *whyMissing says so in words for the log.
QString FindYtdlp(QString *whyMissing);

// How yt-dlp is run: its arguments and what it reads on standard input.
struct YtdlpCommand {
    QStringList args;
    QByteArray input; // empty: standard input is the null device
};

// The page analysis: the whole answer as one JSON object on standard output,
// a playlist's entries as yt-dlp finds them on the page (not read one by one:
// a page of twenty players would take minutes). The user's configuration is
// ignored; userArguments (the cookie options) go before the address, which
// comes after "--", so no address is ever read as an option. An address with
// credentials (HasUserInfo) is not put on the command line, which every
// local user can read: yt-dlp reads it on its standard input
// ("--batch-file /dev/stdin"), as the one line it holds.
YtdlpCommand YtdlpExtractCommand(const QString &url, const QStringList &userArguments = {});

// The command as one line of text, for the log only.
QString YtdlpCommandText(const QString &program, const QStringList &args);

// True the first time in this process for this program, false afterwards:
// the version of yt-dlp (from its answer) is logged once per run.
bool TakeYtdlpVersionTurn(const QString &program);
