/*
 * Turns a manually set desktop proxy into the environment variables that proxy readers expect.
 * ProxyEnvironment asks DesktopProxyOf when the process's own environment names no proxy; that
 * picks GNOME, whose settings come from running gsettings, or KDE, whose settings come from a
 * file. ReadGnomeProxy and ReadKdeProxy do the parsing on plain bytes, without touching process or
 * disk. The answers are kept in a static table under a mutex, so a later call with the same
 * relevant variables gets the first answer.
 */
#include "pageanalysis/desktopproxy.h"

#include "core/childprocess.h"
#include "core/settingsfile.h"
#include "pageanalysis/proxyroute.h"

#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <tuple>

namespace {

constexpr int kGsettingsMs = 2000;

// A GVariant text as gsettings prints it: 'text' (or "text") with
// backslash escapes, [ 'a', 'b' ] (an empty one as "@as []"), a number.
QString Unquoted(QStringView value, qsizetype *end = nullptr) {
    QString text;
    qsizetype i = 0;
    const QChar quote = value.isEmpty() ? QChar() : value.at(0);
    // A bare value such as 8080 or true is taken whole, and end then points past all of it. A list
    // that holds a bare item therefore stops there.
    if (quote != u'\'' && quote != u'"') {
        if (end)
            *end = value.size();
        return value.trimmed().toString();
    }
    // A backslash is dropped and the character after it taken literally, so an escaped quote does
    // not end the text. Without a closing quote the text runs to the end of the value.
    for (i = 1; i < value.size() && value.at(i) != quote; ++i) {
        if (value.at(i) == u'\\' && i + 1 < value.size())
            ++i;
        text += value.at(i);
    }
    // One past the closing quote. With no closing quote this is size + 1, which QStringView::mid
    // answers with an empty view.
    if (end)
        *end = i + 1;
    return text;
}

QStringList UnquotedList(QStringView value) {
    QStringList items;
    // GVariant puts the type before an empty array because its elements cannot show it; without
    // the prefix "[]" is left, which gives no items.
    if (value.startsWith(u"@as "))
        value = value.mid(4);
    value = value.trimmed();
    if (!value.startsWith(u'[') || !value.endsWith(u']'))
        return items;
    value = value.mid(1, value.size() - 2);
    // Unquoted consumes at least one character of a non-empty value, so the loop ends. From "'a',
    // 'b'" the first pass takes a with end 3, then the comma is cut and 'b' remains.
    while (!(value = value.trimmed()).isEmpty()) {
        qsizetype end = 0;
        items << Unquoted(value, &end);
        value = value.mid(end).trimmed();
        if (value.startsWith(u','))
            value = value.mid(1);
    }
    return items;
}

QString ProxyUrl(const QString &scheme, const QString &host, int port, const QString &user = {},
                 const QString &password = {}) {
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    url.setPort(port);
    if (!user.isEmpty()) {
        // DecodedMode takes the text literally, so a "%" or "@" in a user name or password is
        // encoded in the result instead of being read as part of the address: "p@ss" is written
        // "p%40ss".
        url.setUserName(user, QUrl::DecodedMode);
        url.setPassword(password, QUrl::DecodedMode);
    }
    return url.toString(QUrl::FullyEncoded);
}

// The desktops' exceptions as no_proxy writes them: "*.example.com" is
// ".example.com".
QString NoProxyList(const QStringList &hosts) {
    QStringList entries;
    for (QString host : hosts) {
        host = host.trimmed();
        if (host.startsWith(QLatin1String("*.")))
            host = host.mid(1);
        if (!host.isEmpty())
            entries << host;
    }
    return entries.join(QLatin1Char(','));
}

QString AutomaticNotice(const QString &desktop) {
    return QStringLiteral("The %1 desktop's proxy is set to automatic (a PAC file or WPAD), "
                          "which Tavrix does not follow: it connects directly")
        .arg(desktop);
}

// KDE's "http://HOST PORT" or "HOST:PORT", as a proxy address.
QString KdeProxyAddress(QString value, const QString &scheme) {
    value = value.trimmed();
    if (value.isEmpty())
        return {};
    const qsizetype space = value.lastIndexOf(QLatin1Char(' '));
    if (space > 0)
        value = value.left(space).trimmed() + QLatin1Char(':') + value.mid(space + 1).trimmed();
    // The scheme written in the value gives way to the one the caller wants, so a socksProxy entry
    // is read as socks5 whatever stands before its "://".
    if (const qsizetype at = value.indexOf(QLatin1String("://")); at >= 0)
        value = value.mid(at + 3);
    // An address that does not parse gives an empty string, and ReadKdeProxy then sets no variable
    // for it.
    const ProxyParse parsed = ParseProxyAddress(scheme + QStringLiteral("://") + value);
    return parsed.proxy ? ProxyUrlText(*parsed.proxy) : QString();
}

// present separates "GNOME has settings, which may name no proxy" from "there are no GNOME
// settings here". It stays false on each early return, and DesktopProxyOf then turns to KDE's
// file.
DesktopProxy GnomeProxyOf(const QProcessEnvironment &environment, bool *present) {
    *present = false;
    const QString program = QStandardPaths::findExecutable(
        QStringLiteral("gsettings"),
        environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts));
    if (program.isEmpty())
        return {};
    QProcess gsettings;
    gsettings.setProcessEnvironment(environment);
    gsettings.setProgram(program);
    gsettings.setArguments(
        {QStringLiteral("list-recursively"), QStringLiteral("org.gnome.system.proxy")});
    // With the null device as input the program cannot wait for someone to type, and its
    // complaints about a missing schema do not reach our own error output.
    gsettings.setStandardInputFile(QProcess::nullDevice());
    gsettings.setStandardErrorFile(QProcess::nullDevice());
    DieWithUs(gsettings);
    gsettings.start();
    // Once per process, a few milliseconds; bounded for a desktop that hangs.
    if (!gsettings.waitForFinished(kGsettingsMs)) {
        // The second, short wait lets the killed child be collected before the QProcess goes out
        // of scope.
        gsettings.kill();
        gsettings.waitForFinished(500);
        return {};
    }
    if (gsettings.exitStatus() != QProcess::NormalExit || gsettings.exitCode() != 0)
        return {}; // no such schema: not a GNOME setup
    *present = true;
    // The parser gets at most the first 64 KiB, however much was printed.
    return ReadGnomeProxy(gsettings.readAllStandardOutput().left(64 * 1024));
}

DesktopProxy KdeProxyOf(const QProcessEnvironment &environment) {
    QString config = environment.value(QStringLiteral("XDG_CONFIG_HOME"));
    // A relative XDG_CONFIG_HOME counts as unset, as the XDG base directory rules have it.
    if (config.isEmpty() || !config.startsWith(QLatin1Char('/')))
        config = environment.value(QStringLiteral("HOME")) + QStringLiteral("/.config");
    const SettingsFile file = ReadSettingsFile(config + QStringLiteral("/kioslaverc"));
    return file.exists ? ReadKdeProxy(file.bytes) : DesktopProxy{};
}

} // namespace

DesktopProxy ReadGnomeProxy(const QByteArray &listing) {
    QHash<QString, QString> values; // "http.host" -> its text as printed
    for (const QByteArray &raw : listing.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // A line is schema, key and value, parted by its first two spaces; later spaces belong to
        // the value. "org.gnome.system.proxy.http port 8080" is stored as "http.port" with the
        // value 8080.
        const qsizetype first = line.indexOf(QLatin1Char(' '));
        const qsizetype second = first < 0 ? -1 : line.indexOf(QLatin1Char(' '), first + 1);
        if (second < 0)
            continue;
        QString schema = line.left(first);
        if (!schema.startsWith(QLatin1String("org.gnome.system.proxy")))
            continue;
        // 22 is the length of "org.gnome.system.proxy". Keys of that schema itself get no prefix,
        // hence the plain "mode" and "ignore-hosts" below.
        schema = schema.mid(22); // "", ".http", ...
        if (schema.startsWith(QLatin1Char('.')))
            schema = schema.mid(1) + QLatin1Char('.');
        values.insert(schema + line.mid(first + 1, second - first - 1), line.mid(second + 1));
    }
    DesktopProxy desktop;
    const QString mode = Unquoted(values.value(QStringLiteral("mode")));
    if (mode == QLatin1String("auto"))
        desktop.notice = AutomaticNotice(QStringLiteral("GNOME"));
    // Automatic mode leaves here too, with its notice and no variables. A listing without a mode
    // reads as an empty text and ends the same way.
    if (mode != QLatin1String("manual"))
        return desktop;
    // Gives an empty string when the group has no host or no usable port; a missing or unreadable
    // port reads as 0 and falls under the same test.
    const auto proxy = [&](const QString &group, const QString &scheme, bool credentials) {
        const QString host = Unquoted(values.value(group + QStringLiteral(".host")));
        const int port = values.value(group + QStringLiteral(".port")).toInt();
        if (host.isEmpty() || port <= 0 || port > 65535)
            return QString();
        // gsettings prints a boolean without quotes, so the stored text is compared as it stands.
        if (credentials &&
            values.value(group + QStringLiteral(".use-authentication")) == QLatin1String("true"))
            return ProxyUrl(
                scheme, host, port,
                Unquoted(values.value(group + QStringLiteral(".authentication-user"))),
                Unquoted(values.value(group + QStringLiteral(".authentication-password"))));
        return ProxyUrl(scheme, host, port);
    };
    const QString http = proxy(QStringLiteral("http"), QStringLiteral("http"), true);
    // The group says whose traffic is meant, not how the proxy is spoken to: requests for https
    // addresses go through a proxy that is itself reached over http.
    const QString https = proxy(QStringLiteral("https"), QStringLiteral("http"), false);
    const QString socks = proxy(QStringLiteral("socks"), QStringLiteral("socks5"), false);
    if (!http.isEmpty())
        desktop.variables.insert(QStringLiteral("http_proxy"), http);
    if (!https.isEmpty())
        desktop.variables.insert(QStringLiteral("https_proxy"), https);
    if (!socks.isEmpty())
        desktop.variables.insert(QStringLiteral("all_proxy"), socks);
    // any() counts every variable, so a no_proxy set by itself would pass for a configured proxy.
    // It is added after the others for that reason.
    if (desktop.any())
        desktop.variables.insert(
            QStringLiteral("no_proxy"),
            NoProxyList(UnquotedList(values.value(QStringLiteral("ignore-hosts")))));
    return desktop;
}

DesktopProxy ReadKdeProxy(const QByteArray &kioslaverc) {
    QHash<QString, QString> values;
    bool inGroup = false;
    for (const QByteArray &raw : kioslaverc.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // A header switches reading on or off for the lines below it, so a key of the same
            // name in another group is not picked up.
            inGroup = line == QLatin1String("[Proxy Settings]");
            continue;
        }
        // The first "=" splits the line, so a value may contain more of them. A line that has
        // none, or begins with one, is skipped.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals <= 0 || line.startsWith(QLatin1Char('#')))
            continue;
        values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    DesktopProxy desktop;
    const int type = values.value(QStringLiteral("ProxyType")).toInt();
    if (type == 2 || type == 3)
        desktop.notice = AutomaticNotice(QStringLiteral("KDE"));
    // A missing or unreadable ProxyType becomes 0 and means no proxy.
    if (type != 1)
        return desktop;
    for (const auto &[key, variable, scheme] : {std::tuple{"httpProxy", "http_proxy", "http"},
                                                {"httpsProxy", "https_proxy", "http"},
                                                {"socksProxy", "all_proxy", "socks5"}}) {
        const QString url =
            KdeProxyAddress(values.value(QString::fromLatin1(key)), QString::fromLatin1(scheme));
        if (!url.isEmpty())
            desktop.variables.insert(QString::fromLatin1(variable), url);
    }
    // Runs of commas and white space count as one separator, so "a.org, b.org" gives two entries
    // and no empty one.
    if (desktop.any())
        desktop.variables.insert(
            QStringLiteral("no_proxy"),
            NoProxyList(
                values.value(QStringLiteral("NoProxyFor"))
                    .split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)));
    return desktop;
}

DesktopProxy DesktopProxyOf(const QProcessEnvironment &environment) {
    static QMutex mutex;
    static QHash<QString, DesktopProxy> read;
    // The cache key holds the variables that decide which desktop is asked and where its settings
    // are found.
    QStringList key;
    for (const char *name : {"XDG_CURRENT_DESKTOP", "XDG_CONFIG_HOME", "HOME", "GSETTINGS_BACKEND",
                             "XDG_DATA_DIRS", "PATH"})
        key << environment.value(QString::fromLatin1(name));
    // An environment value cannot contain a null character, so joining with it keeps neighbours
    // apart: "ab" and "" differ from "a" and "b".
    const QString joined = key.join(QChar(0));
    // Held through the reading as well, so threads that ask at the same moment start gsettings
    // once and the later ones wait for the answer.
    const QMutexLocker locked(&mutex);
    // Returning here also keeps the warning below from being repeated for a known environment.
    if (const auto known = read.constFind(joined); known != read.cend())
        return *known;
    DesktopProxy desktop;
    const bool kde = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"))
                         .split(QLatin1Char(':'))
                         .contains(QLatin1String("KDE"), Qt::CaseInsensitive);
    bool gnome = false;
    if (!kde)
        desktop = GnomeProxyOf(environment, &gnome);
    // Once GNOME's settings were read they stand, even if they name no proxy; KDE's file is not
    // consulted to fill the gap.
    if (kde || !gnome)
        desktop = KdeProxyOf(environment);
    if (!desktop.notice.isEmpty())
        qWarning("Tavrix: %s", qPrintable(desktop.notice));
    // An empty answer is stored too, so a desktop without a proxy is not asked again.
    read.insert(joined, desktop);
    return desktop;
}

QProcessEnvironment ProxyEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The process's own proxies win as a whole: one of them is enough to leave the desktop's out,
    // and the two are not mixed.
    if (EnvironmentProxies(environment).any())
        return environment;
    const DesktopProxy desktop = DesktopProxyOf(environment);
    if (desktop.any())
        environment.insert(desktop.variables);
    return environment;
}
