#include "core/downloadfolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

QString cannotCreate(const QString &path, const QString &why) {
    return QStringLiteral("cannot create the download folder ") + path + QStringLiteral(": ") + why;
}

// mkdir -p, one level at a time, so the failing level's errno tells why.
bool makePath(const QString &path, QString *error) {
    const QByteArray bytes = QFile::encodeName(path);
    for (qsizetype end = 1; end <= bytes.size(); ++end) {
        if (end < bytes.size() && bytes.at(end) != '/')
            continue;
        if (::mkdir(bytes.left(end).constData(), 0755) != 0 && errno != EEXIST) {
            *error = cannotCreate(path, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    // EEXIST also answers for a file or a dangling link of that name.
    struct stat st {};
    if (::stat(bytes.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = cannotCreate(path, QStringLiteral("something else of that name is in the way"));
        return false;
    }
    return true;
}

} // namespace

bool MakeDefaultDownloadFolder(const QString &folder, const QString &defaultFolder,
                               QString *error) {
    // "~/Downloads/" as typed or stored still names the default location.
    const QString path = QDir::cleanPath(folder);
    if (folder.isEmpty() || path != QDir::cleanPath(defaultFolder) || QDir(path).exists())
        return true;
    return makePath(path, error);
}
