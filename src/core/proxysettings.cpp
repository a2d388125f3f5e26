/*
 * Parses and saves the proxy choice in a file of name=value lines. Reading goes line by line: a
 * later valid line overrides an earlier one, and a bad line costs a warning, not the rest of the
 * file. Writing first secures the file's mode, then merges in the proxy line.
 */
#include "core/proxysettings.h"

#include "core/settingsfile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

ProxySettings ReadProxySettings(const QString &path, QString *warning) {
    ProxySettings settings;
    const SettingsFile file = ReadSettingsFile(path);
    if (!file.problem.isEmpty()) {
        if (warning)
            *warning = file.problem;
        return settings;
    }
    int number = 0;
    for (const QByteArray &raw : file.bytes.split('\n')) {
        // Blank and comment lines count too, so the warning's number matches an editor's.
        ++number;
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        // The first "=" splits, so a URL may contain more of them. Without one the value is empty
        // and the line ends in the warning below.
        const QByteArray value = equals < 0 ? QByteArray() : line.mid(equals + 1).trimmed();
        const QByteArray key = line.left(equals).trimmed();
        if (key == "ca-file" && !value.isEmpty()) {
            settings.caFile = QFile::decodeName(value);
            continue;
        }
        if (key != "proxy" || value.isEmpty()) {
            if (warning)
                *warning = path + QStringLiteral(", line %1 ignored (expected proxy=URL, "
                                                 "proxy=none or ca-file=PATH)")
                                      .arg(number);
            continue;
        }
        if (value == "none") {
            settings.mode = ProxySettings::Mode::None;
            // Drops the URL of an earlier proxy line.
            settings.url.clear();
        } else {
            settings.mode = ProxySettings::Mode::Given;
            settings.url = QString::fromUtf8(value);
        }
    }
    return settings;
}

bool WriteProxySettings(const QString &path, const ProxySettings &settings) {
    // Made owner-only before anything is in it, and kept so: the write
    // below copies the permissions of the file it replaces.
    const QByteArray name = QFile::encodeName(path);
    // No O_TRUNC: the old text must survive for the merge. O_NOFOLLOW refuses a link, and
    // O_NONBLOCK keeps a FIFO from stalling the open.
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The mode given to open() applies only to a file it creates; this tightens an existing one.
    const bool owned = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!owned)
        return false;
    QByteArray line;
    if (settings.mode == ProxySettings::Mode::None)
        line = "proxy=none";
    else if (settings.mode == ProxySettings::Mode::Given)
        line = "proxy=" + settings.url.toUtf8();
    const bool written = WriteSettingsFile(path, [&](const QByteArray &old) {
        // Only the proxy line is passed on; settings.caFile is not saved here.
        return MergeSettingLines(old, {{"proxy", line}}, KeyValueName);
    });
    return written && QFile::setPermissions(path, kOwnerOnly);
}
