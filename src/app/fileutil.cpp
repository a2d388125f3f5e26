/*
 * Finds the folders, programs and file names that downloads use, and moves finished files into
 * place. FreeTargetName() only proposes a name that is free at that moment and reserves nothing.
 * MoveToFreeName() therefore asks it again on each attempt and relies on linkNoReplace() to notice
 * a name taken in between. Failures come back in two ways: GetTempDirectory() and DownloadTarget()
 * throw JobError, while MoveToFreeName() returns an empty string and fills in *error.
 */
#include "fileutil.h"

#include "errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Looks for the first argument inside the second, the reverse of QString::contains(); an empty S1
// is found in any text.
bool Str_Contains(const QString &S1, const QString &S2) {
    return S2.contains(S1, Qt::CaseSensitive);
}

QString NewTemp(const QString &Temporal, const QString &Var1, const QString &Var2,
                const QString &Var3) {
    QString candidate = Temporal;
    if (!QFileInfo::exists(candidate) || QFile::remove(candidate))
        return candidate;
    int n = 1;
    candidate = Var1 + Var2 + QString::number(n) + Var3;
    while (QFileInfo::exists(candidate)) {
        if (QFile::remove(candidate))
            break;
        ++n;
        candidate = Var1 + Var2 + QString::number(n) + Var3;
    }
    return candidate;
}

// The parts are joined as they are, so folder must end in a slash and ext must begin with its dot.
QString NewTempIn(const QString &folder, const QString &stem, const QString &ext) {
    return NewTemp(folder + stem + ext, folder, stem, ext);
}

QString GetTempDirectory() {
    const QString dir = QDir::tempPath() + QStringLiteral("/tavrix-") + QString::number(::getuid());
    const QByteArray path = QFile::encodeName(dir);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        throw JobError("cannot create the temporary folder " + dir.toStdString());
    struct stat st {};
    // lstat() does not follow a symbolic link, so a link to a folder is refused here as well;
    // stat() would accept it.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw JobError("the temporary folder is not a directory: " + dir.toStdString());
    if (st.st_uid != ::getuid())
        throw JobError("the temporary folder belongs to another user: " + dir.toStdString());
    // Matters for a folder that was there before: mode 0755 has 0055 in these bits and is set to
    // 0700.
    if ((st.st_mode & 0077) != 0 && ::chmod(path.constData(), 0700) != 0)
        throw JobError("the temporary folder cannot be made private: " + dir.toStdString());
    return dir + QLatin1Char('/');
}

QString GetUserProfile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tavrix/");
}

QString DameDownload() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/Downloads");
    // The size check keeps the root folder "/" from becoming empty.
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

// A program beside the application wins over one in PATH; the result is empty if neither exists.
QString FindProgram(const QString &name) {
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    const QFileInfo info(beside);
    if (info.isFile() && info.isExecutable())
        return beside;
    return QStandardPaths::findExecutable(name);
}

namespace {

constexpr int kMaxNameBytes = 255;
constexpr int kCounterRoom = 8; // "(99999)" and a little slack

QString nameFor(const QString &title, const QString &ext, int n) {
    QString name = title;
    if (n > 0)
        name += QLatin1Char('(') + QString::number(n) + QLatin1Char(')');
    if (!ext.isEmpty())
        name += QLatin1Char('.') + ext;
    return name;
}

// Shortens title so that title + counter + "." + ext fits in one file name.
QString fitTitle(QString title, const QString &ext) {
    // Counted in UTF-8 bytes, not characters: for "mp4" the title gets 255 - 8 - 1 - 3 = 243
    // bytes.
    const int budget = kMaxNameBytes - kCounterRoom - 1 - int(ext.toUtf8().size());
    while (!title.isEmpty() && title.toUtf8().size() > budget) {
        // A character stored as a surrogate pair is dropped whole, as half of one would not be
        // valid text.
        int cut = title.size() - 1;
        if (cut > 0 && title.at(cut).isLowSurrogate())
            --cut;
        title.truncate(cut);
    }
    return title;
}

bool sameFile(const QString &a, const QString &b) {
    return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

// Places `from` at `to` only if `to` does not exist; link() refuses an existing
// name atomically. Returns errno on failure (0 on success).
int linkNoReplace(const QByteArray &from, const QByteArray &to) {
    // For a moment the file has both names, so it is never without one.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    const int err = errno;
    if (err == EPERM || err == ENOTSUP || err == EOPNOTSUPP) {
        // File systems without hard links: rename, after checking the name is free.
        struct stat st {};
        // rename() would silently replace an existing file, hence the check; lstat() also sees a
        // link that leads nowhere.
        if (::lstat(to.constData(), &st) == 0)
            return EEXIST;
        if (::rename(from.constData(), to.constData()) == 0)
            return 0;
        return errno;
    }
    return err;
}

} // namespace

QString FreeTargetName(const QString &folder, const QString &title, const QString &ext) {
    const QString base = fitTitle(title, ext);
    const QString dir = folder + QLatin1Char('/');
    for (int n = 0;; ++n) {
        const QString candidate = dir + nameFor(base, ext, n);
        // exists() follows links and reports a dangling one as missing, although its name is
        // taken.
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

QString DownloadTarget(const QString &folderText, const QString &title,
                       const QString &qualityLabel) {
    // What follows the first "- " is the extension: "720p - mp4" gives "mp4".
    const qsizetype dash = qualityLabel.indexOf(QStringLiteral("- "));
    if (dash < 0)
        throw JobError("the quality entry names no container");
    QString folder = folderText;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return FreeTargetName(folder, title, qualityLabel.mid(dash + 2));
}

// The result may differ from target: if Clip.mp4 is taken, the file becomes Clip(1).mp4. error
// must not be null and is written only on failure.
QString MoveToFreeName(const QString &from, const QString &target, QString *error) {
    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    const QString fileName = targetInfo.fileName();
    // A leading dot starts no extension, so ".name" is all title.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString title = dot > 0 ? fileName.left(dot) : fileName;
    const QString ext = dot > 0 ? fileName.mid(dot + 1) : QString();

    if (!QFileInfo(from).isFile()) {
        *error = QStringLiteral("no file to move: ") + from;
        return {};
    }

    QString source = from;
    QString
        staged; // a copy inside the target folder when the folders are on different file systems
    auto fail = [&](const QString &message) {
        if (!staged.isEmpty())
            QFile::remove(staged);
        *error = message;
        return QString();
    };

    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString candidate = FreeTargetName(folder, title, ext);
        const int err = linkNoReplace(QFile::encodeName(source), QFile::encodeName(candidate));
        if (err == 0) {
            if (!staged.isEmpty())
                QFile::remove(from);
            return candidate;
        }
        // A hard link cannot cross file systems, so the file is first copied into the target
        // folder and the copy is linked from there. The original is removed only once the copy has
        // its final name. A second EXDEV counts as a failure.
        if (err == EXDEV && staged.isEmpty()) {
            staged = folder + QStringLiteral("/.tavrix-") + QString::number(::getpid()) +
                     QStringLiteral(".part");
            // QFile::copy() does not overwrite, so a leftover of the same name would make it fail.
            QFile::remove(staged);
            if (!QFile::copy(from, staged))
                return fail(QStringLiteral("cannot copy ") + from + QStringLiteral(" to ") +
                            folder);
            source = staged;
            continue;
        }
        // EEXIST means the name was taken after FreeTargetName() looked, so the loop tries the
        // next one; other errors end the move.
        if (err != EEXIST || sameFile(source, candidate))
            return fail(QStringLiteral("cannot move ") + from + QStringLiteral(" to ") + candidate +
                        QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err)));
    }
    return fail(QStringLiteral("no free name for ") + target);
}
