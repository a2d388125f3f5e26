#pragma once

#include <QString>
#include <QStringList>

// The user's way to hand yt-dlp their cookies. yt-dlp's own configuration
// files are never read (every call passes --ignore-config): an option there
// could change the JSON the check reads or which format a label fetches.
struct YtdlpUserOptions {
    QString cookiesFile; // --cookies FILE: a Netscape cookies.txt
    QString browser;     // --cookies-from-browser BROWSER[+KEYRING][:PROFILE][::CONTAINER]
    // "keep-yt-dlp-current yes": Tavrix's own line, not an option for
    // yt-dlp: look for a new yt-dlp release at most once a day (off by default).
    bool keepCurrent = false;

    // yt-dlp's arguments for them, placed before the page's address.
    QStringList arguments() const;
};

// "ytdlp.cfg" beside cfg.txt.
QString YtdlpConfigName();

// Reads the file: lines "--cookies FILE" and "--cookies-from-browser NAME"
// ("=" in place of the space is fine); a relative FILE is taken from the
// file's folder. Empty lines and lines starting with "#" are skipped; any other
// line (--exec, --output, --enable-file-urls, ...) is refused with a warning.
// "keep-yt-dlp-current yes|no" ("=" in place of the space is fine) sets
// keepCurrent.
// A missing file gives no options and no warning.
YtdlpUserOptions ReadYtdlpConfig(const QString &path, QStringList *warnings);
// Writes the options (a line for each one set; keep-yt-dlp-current only
// when on), every other line kept as it was; false when it cannot.
bool WriteYtdlpConfig(const QString &path, const YtdlpUserOptions &options);
