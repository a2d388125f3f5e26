/*
 * Deletes leftover copies whose names carry the id of a process that no longer exists. A wildcard
 * and then a strict pattern pick the names; a file goes only after the process check and then the
 * type and owner checks pass.
 */
#include "core/stagedcopies.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

int RemoveDeadStagedCopies(const QString &folder) {
    static const QRegularExpression staged(QStringLiteral("^\\.tavrix-([0-9]{1,9})\\.part$"));
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QStringList{QStringLiteral(".tavrix-*.part")},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = staged.match(name);
        if (!match.hasMatch())
            continue;
        // Nine digits fit an int. Zero is skipped below, since kill(0, 0) would ask about our own
        // process group.
        const pid_t pid = pid_t(match.captured(1).toInt());
        // A live process, ours or not, is still copying; kill() answers EPERM
        // for another user's, whose file we leave alone too.
        if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
        struct stat info {};
        // lstat() looks at a link itself, so a link fails the regular-file test and stays.
        if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::getuid())
            continue;
        if (::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}
