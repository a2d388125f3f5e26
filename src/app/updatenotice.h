#pragma once

#include <QString>

class QWidget;

// The start-up check for a newer release. Fetches the update file source
// (first line the newest version, second its date, then release notes) into
// localCopy and, when its version is greater than ours as text, asks the user
// in a question box owned by `owner` whether to go to the download page.
// Returns true only when the user answered Yes. Every failure (no network,
// an error status, a stalled site, a file of fewer than two lines, a local
// copy that cannot be stored) gives false without a message; the network part
// never takes longer than UpdateCheckTimeoutMs.
bool FetchUpdateNotice(QWidget *owner, const QString &source, const QString &localCopy);

// Upper bound of the network part of FetchUpdateNotice, in milliseconds: a start
// without a reachable site is delayed by no more than this.
inline constexpr int UpdateCheckTimeoutMs = 2000;
