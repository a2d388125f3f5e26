#include "core/statefolder.h"

#include "core/errors.h"
#include "core/fileutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both front ends show what went to standard error: tavrix-cli on the
// terminal, the window in its session's log.
void tell(const QString &text) {
    std::fprintf(stderr, "%s: warning: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(text));
    std::fflush(stderr);
}

void tellLinkRemoved(const QString &path) {
    tell(path + QStringLiteral(" was a symbolic link; the link was removed, what it points to "
                               "was left alone"));
}

bool isOurFolder(const struct stat &st) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

QByteArray withoutSlash(const QString &path) {
    QString trimmed = path;
    // A trailing "/" would have open() follow a link at the last name.
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return QFile::encodeName(trimmed);
}

Descriptor openFolderAt(int parent, const QByteArray &name) {
    Descriptor fd(
        ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (fd.valid() && (::fstat(fd.get(), &st) != 0 || !isOurFolder(st))) {
        errno = EACCES;
        return Descriptor();
    }
    return fd;
}

// What privateFolderAt does with a link in place of the folder: one at the
// state folder itself may be the user's, and is kept aside for them.
enum class LinkRule { Remove, SetAside };

struct PrivateFolder {
    Descriptor fd;
    int error = 0;
    bool stuck = false; // something not ours stands there and could not be moved
};

// The folder name inside the folder parent (shown as path), made 0700 when
// missing and kept so: never opened through a link, never another user's.
PrivateFolder privateFolderAt(int parent, const QByteArray &name, const QString &path,
                              LinkRule links) {
    PrivateFolder result;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (::mkdirat(parent, name.constData(), 0700) != 0 && errno != EEXIST) {
            result.error = errno;
            return result;
        }
        Descriptor fd(
            ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        const int openError = errno;
        struct stat st {};
        if (fd.valid() && ::fstat(fd.get(), &st) == 0 && isOurFolder(st)) {
            // On a read-only file system it stays as it is: still ours.
            if ((st.st_mode & 07777) != 0700)
                ::fchmod(fd.get(), 0700);
            result.fd = std::move(fd);
            return result;
        }
        // ENOENT: gone since mkdirat, looked at again below.
        if (!fd.valid() && openError != ENOTDIR && openError != ELOOP && openError != ENOENT) {
            result.error = openError;
            return result;
        }
        // A link, a file, or a folder of another user: never used.
        struct stat what {};
        if (::fstatat(parent, name.constData(), &what, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone meanwhile
        const bool link = S_ISLNK(what.st_mode);
        const QString kind =
            link ? QStringLiteral("a symbolic link") : QStringLiteral("not a folder of ours");
        if (link && links == LinkRule::Remove) {
            if (::unlinkat(parent, name.constData(), 0) != 0)
                break;
            tellLinkRemoved(path);
            continue;
        }
        const QString aside = SetAside(parent, QFile::decodeName(name), QStringLiteral("aside"));
        if (aside.isEmpty()) {
            tell(path + QStringLiteral(" is ") + kind +
                 QStringLiteral(" and cannot be set aside: ") + ErrnoText(errno));
            break;
        }
        tell(path + QStringLiteral(" was ") + kind + QStringLiteral("; it was set aside as ") +
             QFileInfo(path).path() + QLatin1Char('/') + aside +
             (link ? QStringLiteral(", what it points to was left alone") : QString()));
    }
    result.error = EEXIST;
    result.stuck = true;
    return result;
}

bool isOwnName(const std::string &name) {
    return name.rfind("download", 0) == 0 || name.rfind(".download", 0) == 0;
}

// An id as PartialFolder writes it: digits, no leading zero.
bool isIdName(const std::string &name) {
    if (name.empty() || name.front() == '0')
        return false;
    for (const char c : name)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Removes the partial folder name of the folder partial, as far as Tavrix
// made it: its own files first, then the folder when nothing else is left.
void removePartialAt(int partial, const std::string &name, const QString &path) {
    struct stat st {};
    if (::fstatat(partial, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (S_ISLNK(st.st_mode)) {
        if (::unlinkat(partial, name.c_str(), 0) == 0)
            tellLinkRemoved(path);
        return;
    }
    if (!isOurFolder(st))
        return;
    const Descriptor folder = openFolderAt(partial, QByteArray::fromStdString(name));
    std::vector<std::string> names;
    if (!folder.valid() || !FolderNames(folder.get(), names))
        return;
    for (const std::string &entry : names) {
        struct stat e {};
        if (isOwnName(entry) &&
            ::fstatat(folder.get(), entry.c_str(), &e, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISDIR(e.st_mode))
            ::unlinkat(folder.get(), entry.c_str(), 0);
    }
    ::unlinkat(partial, name.c_str(), AT_REMOVEDIR); // refused while anything else is in it
}

// The state folder's partial, opened without following a link; with
// removeLink, a link standing there is removed.
Descriptor openPartials(bool removeLink) {
    const QString state = StateFolder();
    const Descriptor top = openFolderAt(AT_FDCWD, withoutSlash(state));
    struct stat st {};
    if (!top.valid() || ::fstatat(top.get(), "partial", &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Descriptor();
    if (S_ISLNK(st.st_mode)) {
        if (removeLink && ::unlinkat(top.get(), "partial", 0) == 0)
            tellLinkRemoved(state + QStringLiteral("partial"));
        return Descriptor();
    }
    return openFolderAt(top.get(), "partial");
}

} // namespace

QString StateFolder() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // The base directory specification: a relative value is to be ignored.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    const QString folder = base + QStringLiteral("/Tavrix");

    // Folders standing in for one that could not be trusted, by the folder.
    static QMutex mutex;
    static QHash<QString, QString> standIns;
    const QMutexLocker locked(&mutex);
    if (const auto standIn = standIns.constFind(folder); standIn != standIns.cend())
        return *standIn;

    // The base is the user's choice, links and all; from Tavrix on the folder is ours.
    QDir().mkpath(base);
    const Descriptor parent(
        ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // When it cannot be made, what is put in it later fails naming the cause.
    if (!parent.valid() ||
        !privateFolderAt(parent.get(), "Tavrix", folder, LinkRule::SetAside).stuck)
        return folder + QLatin1Char('/');

    QString standIn;
    try {
        const QString temp = PrivateTempFolder();
        const Descriptor tempFd(openFolderAt(AT_FDCWD, withoutSlash(temp)));
        if (tempFd.valid() &&
            privateFolderAt(tempFd.get(), "state", temp + QStringLiteral("state"), LinkRule::Remove)
                .fd.valid())
            standIn = temp + QStringLiteral("state/");
    } catch (const JobError &) {
    }
    if (standIn.isEmpty()) {
        tell(QStringLiteral("no private folder can stand in for ") + folder);
        return folder + QLatin1Char('/');
    }
    tell(QStringLiteral("the queues are kept in ") + standIn + QStringLiteral(" until ") +
         QCoreApplication::applicationName() + QStringLiteral(" ends"));
    standIns.insert(folder, standIn);
    return standIn;
}

QString PartialFolder(qint64 id) {
    return StateFolder() + QStringLiteral("partial/") + QString::number(id) + QLatin1Char('/');
}

QString MakePartialFolder(qint64 id) {
    const QString state = StateFolder();
    const QString folder = PartialFolder(id);
    const auto fail = [&folder](int error) {
        throw JobError(
            ("cannot make the folder for partial downloads " + folder + ": " + ErrnoText(error))
                .toStdString(),
            CauseKind::Local);
    };
    const Descriptor top = openFolderAt(AT_FDCWD, withoutSlash(state));
    if (!top.valid())
        fail(errno);
    const PrivateFolder partial =
        privateFolderAt(top.get(), "partial", state + QStringLiteral("partial"), LinkRule::Remove);
    if (!partial.fd.valid())
        fail(partial.error);
    const PrivateFolder own = privateFolderAt(partial.fd.get(), QByteArray::number(id),
                                              folder.chopped(1), LinkRule::Remove);
    if (!own.fd.valid())
        fail(own.error);
    // yt-dlp and ffmpeg open their files there by name: no link, FIFO or
    // device may stand under one of them.
    std::vector<std::string> names;
    FolderNames(own.fd.get(), names);
    for (const std::string &name : names) {
        struct stat st {};
        if (::fstatat(own.fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) ||
            ::unlinkat(own.fd.get(), name.c_str(), 0) != 0)
            continue;
        const QString path = folder + QString::fromStdString(name);
        if (S_ISLNK(st.st_mode))
            tellLinkRemoved(path);
        else
            tell(path + QStringLiteral(" was not a file of ours; it was removed"));
    }
    return folder;
}

Descriptor OpenPartialFolder(qint64 id) {
    const Descriptor partial = openPartials(false);
    return partial.valid() ? openFolderAt(partial.get(), QByteArray::number(id)) : Descriptor();
}

void RemovePartialFolder(qint64 id) {
    if (const Descriptor partial = openPartials(true); partial.valid())
        removePartialAt(partial.get(), std::to_string(id), PartialFolder(id).chopped(1));
}

void RemoveOrphanPartials(const QSet<QString> &owned) {
    const Descriptor partial = openPartials(true);
    std::vector<std::string> names;
    if (!partial.valid() || !FolderNames(partial.get(), names))
        return;
    const QString partials = StateFolder() + QStringLiteral("partial");
    for (const std::string &name : names) {
        if (!isIdName(name))
            continue; // not a name Tavrix gives
        const QString path = partials + QLatin1Char('/') + QString::fromStdString(name);
        struct stat entry {};
        if (!owned.contains(QString::fromStdString(name)))
            removePartialAt(partial.get(), name, path);
        else if (::fstatat(partial.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
                 S_ISLNK(entry.st_mode) && ::unlinkat(partial.get(), name.c_str(), 0) == 0)
            tellLinkRemoved(path);
    }
}

void ClearStateLock(const QString &name) {
    const QString state = StateFolder();
    const Descriptor top = openFolderAt(AT_FDCWD, withoutSlash(state));
    const QByteArray native = QFile::encodeName(name);
    struct stat st {};
    if (!top.valid() || ::fstatat(top.get(), native.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        S_ISREG(st.st_mode))
        return;
    const QString path = state + name;
    if (S_ISDIR(st.st_mode)) {
        if (const QString aside = SetAside(top.get(), name, QStringLiteral("aside"));
            !aside.isEmpty())
            tell(path + QStringLiteral(" was a folder; it was set aside as ") + state + aside);
    } else if (::unlinkat(top.get(), native.constData(), 0) == 0) {
        if (S_ISLNK(st.st_mode))
            tellLinkRemoved(path);
        else
            tell(path + QStringLiteral(" was not a file of ours; it was removed"));
    }
}
