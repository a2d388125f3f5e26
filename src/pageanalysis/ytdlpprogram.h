#pragma once

#include "pageanalysis/ytdlpversion.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Where yt-dlp is and how it is asked for a page.

// Where the yt-dlp in use comes from.
enum class YtdlpSource {
    None,       // there is none
    Configured, // TAVRIX_YTDLP: the user's choice wins
    Updated,    // the one Tavrix fetched and verified (tavrix-cli ytdlp update)
    Path,       // the system's, on PATH
};

struct YtdlpChoice {
    QString program; // absolute; empty when there is none
    YtdlpSource source = YtdlpSource::None;
    QString whyMissing; // when there is none: why, for the log
};

// "$XDG_DATA_HOME/Tavrix/yt-dlp": the updated yt-dlp's folder, and the
// program in it.
QString YtdlpUpdateFolder();
QString YtdlpUpdatedProgram();

// TAVRIX_YTDLP when set; else the newer of the updated yt-dlp and the one on
// PATH (the updated one when both are of the same version).
YtdlpChoice ChooseYtdlp();
// The same without TAVRIX_YTDLP: the one an update competes with.
YtdlpChoice ChooseInstalledYtdlp();

// ChooseYtdlp's program. Empty when there is none; then *whyMissing says so
// in words for the log.
QString FindYtdlp(QString *whyMissing);

// What "program --version" prints, asked once for each version of the file
// (its path, size and times), remembered across runs in
// $XDG_CACHE_HOME/Tavrix/ytdlp-versions.json; invalid when it does not
// answer within a few seconds (and asked again next time).
YtdlpVersion YtdlpProgramVersion(const QString &program);

// "TAVRIX_YTDLP", "updated", "PATH": where a choice comes from, in words.
QString YtdlpSourceText(YtdlpSource source);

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
