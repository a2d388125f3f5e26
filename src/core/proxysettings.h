#pragma once

#include <QString>

// proxy.cfg beside cfg.txt, kept to its owner (mode 0600: it may hold a
// password): one line "proxy=URL", the user's proxy for every request of the
// program (http://[USER:PASSWORD@]HOST:PORT, https://... or socks5://...),
// or "proxy=none", no proxy whatever the environment says. Without the file
// or the line the environment's proxy holds (http_proxy, https_proxy, ...).
// "ca-file=PATH": PEM certificates of authorities trusted, besides the
// system's, for a proxy reached over TLS (a private CA); written by hand.
// Empty lines and lines starting with '#' are skipped. A warning never
// quotes a line of this file: any of them may hold the password.
struct ProxySettings {
    enum class Mode { Environment, None, Given };
    Mode mode = Mode::Environment;
    QString url;    // Given: as written
    QString caFile; // empty: the system's authorities alone
};
ProxySettings ReadProxySettings(const QString &path, QString *warning);
// Writes the setting, every other line kept, the file 0600 from its first
// byte on; false when it cannot.
bool WriteProxySettings(const QString &path, const ProxySettings &settings);

inline QString ProxySettingsName() {
    return QStringLiteral("proxy.cfg");
}
