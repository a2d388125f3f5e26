#pragma once

#include <QDate>
#include <QList>
#include <QString>

// yt-dlp names its versions by their release date: YYYY.MM.DD, with a
// fourth number for a second release of the same day (2023.03.04.1).
struct YtdlpVersion {
    QString text;       // as yt-dlp printed it, trimmed
    QDate date;         // invalid when the text names no date
    QList<int> numbers; // the three or four numbers, for ordering

    bool valid() const { return date.isValid(); }
};

// A version older than this many days is likely to fail on today's sites.
inline constexpr int kYtdlpStaleDays = 60;

// The version at the start of text ("2023.03.04", "2024.12.13.1",
// "2099.01.01-standin"); invalid when it starts with no date.
YtdlpVersion ParseYtdlpVersion(const QString &text);

// Negative when a is older than b, 0 when equal, positive when newer; an
// invalid version is older than every valid one.
int CompareYtdlpVersions(const YtdlpVersion &a, const YtdlpVersion &b);

// Days from the release to today; 0 for a release dated after today.
int YtdlpAgeDays(const YtdlpVersion &version, const QDate &today);

// "yt-dlp 2023.03.04 is 1387 days old; sites change often: update it
// (Settings, or `tavrix-cli ytdlp update`)" for a version older than
// kYtdlpStaleDays; empty otherwise.
QString YtdlpStaleHint(const YtdlpVersion &version, const QDate &today);
