#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

// The desktop's proxy settings, said as the environment's proxy variables
// (http_proxy, https_proxy, all_proxy for SOCKS, no_proxy), so that one
// reader (EnvironmentProxies) and every child that fetches (yt-dlp) take
// them alike. An automatic proxy (a PAC file, WPAD) is not followed: no
// variable, and notice says so.
struct DesktopProxy {
    QProcessEnvironment variables;
    QString notice;
    bool any() const { return !variables.isEmpty(); }
};

// GNOME's org.gnome.system.proxy as `gsettings list-recursively` prints it:
// mode 'manual' (else none or auto), the http, https and socks hosts and
// ports, the http credentials, ignore-hosts.
DesktopProxy ReadGnomeProxy(const QByteArray &listing);
// KDE's kioslaverc, its [Proxy Settings]: ProxyType=1 (manual; 2 and 3 are
// automatic), httpProxy, httpsProxy, socksProxy ("http://HOST PORT" or
// "http://HOST:PORT"), NoProxyFor.
DesktopProxy ReadKdeProxy(const QByteArray &kioslaverc);

// The desktop's proxy for a process of this environment: KDE's on a KDE
// desktop (XDG_CURRENT_DESKTOP), else GNOME's (read by the gsettings
// program, bounded to 2 s), else KDE's where GNOME has no proxy settings.
// Read once for each such environment (a change on the desktop counts
// from the next start).
DesktopProxy DesktopProxyOf(const QProcessEnvironment &environment);

// The environment proxies are read from: the process's own, and when it
// names no proxy, the desktop's added to it.
QProcessEnvironment ProxyEnvironment();
