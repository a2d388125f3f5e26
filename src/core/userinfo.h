#pragma once

#include <QByteArray>
#include <QString>

// Credentials in an address ("http://user:password@host/...") belong to the
// request alone: every text that leaves it (a tag, a log line, a printed or
// shown line, a header sent on) carries the address without them.

// The text with the userinfo of every address in it removed:
// "fetching http://u:p@host/x failed" gives "fetching http://host/x failed".
// Text without such an address comes back unchanged.
QString WithoutUserInfo(const QString &text);
QByteArray WithoutUserInfo(const QByteArray &text);

// True when the text holds an address with userinfo: what WithoutUserInfo removes.
bool HasUserInfo(const QString &text);
