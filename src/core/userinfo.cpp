#include "core/userinfo.h"

#include <QRegularExpression>

namespace {

// A scheme, "://", then one or more runs of userinfo characters each ending
// in "@" (a password with an unencoded "@" counts as userinfo up to the last
// one). Userinfo never holds "/", "?", "#", "[", "]", blanks or quotes, so the
// match stays inside the address's authority.
const QRegularExpression &UserInfoPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("\\b([A-Za-z][A-Za-z0-9+.\\-]*://)(?:[^\\s/?#@\\[\\]\"<>\\\\^`{|}]*@)+"));
    return pattern;
}

} // namespace

QString WithoutUserInfo(const QString &text) {
    // Most texts hold no address at all: no pattern run for them.
    if (!text.contains(QLatin1Char('@')) || !text.contains(QLatin1String("://")))
        return text;
    return QString(text).replace(UserInfoPattern(), QStringLiteral("\\1"));
}

QByteArray WithoutUserInfo(const QByteArray &text) {
    if (!text.contains('@') || !text.contains("://"))
        return text;
    // Byte for byte: every byte other than ASCII is a character of its own.
    return WithoutUserInfo(QString::fromLatin1(text)).toLatin1();
}

bool HasUserInfo(const QString &text) {
    return text.contains(QLatin1Char('@')) && UserInfoPattern().match(text).hasMatch();
}
