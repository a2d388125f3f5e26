#include "core/fileutil.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

QString ErrnoText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

namespace {

[[noreturn]] void throwWithCause(const QString &what, int err) {
    throw JobError((what + QStringLiteral(": ") + ErrnoText(err)).toStdString(), CauseKind::Local);
}

// How many numbered alternatives NewTemp tries before it gives up.
constexpr int kTempNumbers = 100;

} // namespace

int CreateFreshFile(const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    if (::unlink(name.constData()) != 0 && errno != ENOENT) {
        if (errno != EISDIR && errno != EPERM)
            return errno;
        // unlink() refuses a folder; an empty one can go.
        if (::rmdir(name.constData()) != 0)
            return errno;
    }
    // 0666 less the umask, like any file a program makes: the result keeps
    // the mode a file in the user's folder is expected to have.
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

namespace {

// The names this process has handed out. A job's own file stands under one
// while it runs; a second job of the process (the queue runs several) must
// move on to the next number rather than remove it.
QMutex handedOutMutex;
QSet<QString> handedOut;

bool inUseByAnotherJob(const QString &path) {
    struct stat st {};
    return handedOut.contains(path) && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

QString NewTemp(const QString &preferred, const QString &folder, const QString &stem,
                const QString &ext) {
    const QMutexLocker locked(&handedOutMutex);
    QString candidate = preferred;
    int err = 0;
    for (int n = 1; n <= kTempNumbers; ++n) {
        err = inUseByAnotherJob(candidate) ? EEXIST : CreateFreshFile(candidate);
        if (err == 0) {
            handedOut.insert(candidate);
            return candidate;
        }
        // Only something that stands there and resists removal moves the name on.
        if (err != EEXIST && err != ENOTEMPTY && err != EISDIR && err != EPERM && err != EBUSY &&
            err != ETXTBSY)
            break;
        candidate = folder + stem + QString::number(n) + ext;
    }
    throwWithCause(QStringLiteral("cannot create the temporary file ") + preferred, err);
}

void ReleaseTemp(const QString &path) {
    const QMutexLocker locked(&handedOutMutex);
    handedOut.remove(path);
}

QString NewTempIn(const QString &folder, const QString &stem, const QString &ext) {
    const QString name = stem + ext;
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)) || name == QLatin1String("..") ||
        name == QLatin1String("."))
        throw JobError("not a name inside the temporary folder: " + name.toStdString());
    return NewTemp(folder + name, folder, stem, ext);
}

namespace {

bool isPrivateFolder(const QString &path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 07777) == 0700;
}

bool emptyFolder(int fd, bool keepOurFiles);

// Removes the entry name of the folder dirfd, a folder with its content;
// never follows a link.
bool removeTreeAt(int dirfd, const char *name) {
    if (::unlinkat(dirfd, name, 0) == 0 || errno == ENOENT)
        return true;
    if (errno != EISDIR && errno != EPERM)
        return false;
    const int fd = ::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool emptied = emptyFolder(fd, false);
    ::close(fd);
    return emptied && ::unlinkat(dirfd, name, AT_REMOVEDIR) == 0;
}

// Removes every entry of the folder open as fd; with keepOurFiles, regular
// files of ours with no second name are kept. False when an entry stays.
bool emptyFolder(int fd, bool keepOurFiles) {
    std::vector<std::string> names;
    if (!FolderNames(fd, names))
        return false;
    bool emptied = true;
    for (const std::string &name : names) {
        struct stat st {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone meanwhile
        if (keepOurFiles && S_ISREG(st.st_mode) && st.st_uid == ::getuid() && st.st_nlink == 1)
            continue;
        emptied = removeTreeAt(fd, name.c_str()) && emptied;
    }
    return emptied;
}

// A private folder made afresh for this process, when tavrix-<uid> cannot be
// trusted; removed at the end when it is empty.
struct FreshFolder {
    QString base; // the tavrix-<uid> it stands in for
    QString path;
    ~FreshFolder() {
        if (!path.isEmpty())
            ::rmdir(QFile::encodeName(path).constData());
    }
};

FreshFolder &freshFolder() {
    static FreshFolder folder;
    return folder;
}

QString useFreshFolder(const QString &base) {
    FreshFolder &fresh = freshFolder();
    QByteArray pattern = QFile::encodeName(base + QStringLiteral("-XXXXXX"));
    if (!::mkdtemp(pattern.data())) // mode 0700, ours, new
        throwWithCause(QStringLiteral("cannot create a private temporary folder in ") +
                           QFileInfo(base).path(),
                       errno);
    if (!fresh.path.isEmpty())
        ::rmdir(QFile::encodeName(fresh.path).constData());
    fresh.base = base;
    fresh.path = QFile::decodeName(pattern);
    return fresh.path + QLatin1Char('/');
}

} // namespace

QString PrivateTempFolder() {
    const QString dir = QDir::tempPath() + QStringLiteral("/tavrix-") + QString::number(::getuid());
    const FreshFolder &fresh = freshFolder();
    if (fresh.base == dir && isPrivateFolder(fresh.path))
        return fresh.path + QLatin1Char('/');

    const QByteArray path = QFile::encodeName(dir);
    const bool madeNow = ::mkdir(path.constData(), 0700) == 0;
    if (!madeNow && errno != EEXIST)
        throwWithCause(QStringLiteral("cannot create the temporary folder ") + dir, errno);
    // Never through a link: O_NOFOLLOW refuses one, and every check and change
    // below is made on the folder this descriptor holds.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    bool usable = false;
    if (fd >= 0) {
        struct stat st {};
        usable = ::fstat(fd, &st) == 0 && st.st_uid == ::getuid();
        if (usable && (st.st_mode & 07777) != 0700) {
            // Made now under a strict umask, or not kept private: whatever
            // others could put in meanwhile goes, only our own files stay.
            usable = ::fchmod(fd, 0700) == 0 && (madeNow || emptyFolder(fd, true));
        }
        ::close(fd);
    }
    if (usable)
        return dir + QLatin1Char('/');
    // A link, another user's folder, or one that cannot be emptied.
    return useFreshFolder(dir);
}

int RemoveLeftovers(const QString &tempFolder) {
    static const QRegularExpression leftover(
        QStringLiteral("^(?:(?:tin|vou|aou|aoun)[0-9]*(?:\\..*)?|.*\\.part)$"),
        QRegularExpression::DotMatchesEverythingOption);
    const int fd = ::open(QFile::encodeName(tempFolder).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::vector<std::string> names;
    FolderNames(fd, names);
    int removed = 0;
    for (const std::string &name : names) {
        if (!leftover.match(QFile::decodeName(QByteArray::fromStdString(name))).hasMatch())
            continue;
        struct stat st {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISDIR(st.st_mode) ? removeTreeAt(fd, name.c_str())
                                 : ::unlinkat(fd, name.c_str(), 0) == 0))
            ++removed;
    }
    ::close(fd);
    return removed;
}

QString SettingsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tavrix/");
}

QString DefaultDownloadFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/Downloads");
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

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

// Without leading blanks and dots (no hidden file) and trailing ones (which
// Windows and FAT drop, so the name would not survive a copy there).
QString trimNameEnds(const QString &name) {
    auto cut = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('.'); };
    qsizetype first = 0, last = name.size();
    while (first < last && cut(name[first]))
        ++first;
    while (last > first && cut(name[last - 1]))
        --last;
    return name.mid(first, last - first);
}

// Shortens title so that title + counter + "." + ext fits in one file name.
QString fitTitle(QString title, const QString &ext) {
    const int budget = kMaxNameBytes - kCounterRoom - 1 - int(ext.toUtf8().size());
    while (!title.isEmpty() && title.toUtf8().size() > budget) {
        int cut = title.size() - 1;
        if (cut > 0 && title.at(cut).isLowSurrogate())
            --cut;
        title.truncate(cut);
    }
    return trimNameEnds(title);
}

bool sameFile(const QString &a, const QString &b) {
    return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

// Places `from` at `to` only if `to` does not exist; link() refuses an existing
// name atomically. Returns errno on failure (0 on success).
int linkNoReplace(const QByteArray &from, const QByteArray &to) {
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    const int err = errno;
    if (err == EPERM || err == ENOTSUP || err == EOPNOTSUPP) {
        // File systems without hard links: rename, after checking the name is free.
        struct stat st {};
        if (::lstat(to.constData(), &st) == 0)
            return EEXIST;
        if (::rename(from.constData(), to.constData()) == 0)
            return 0;
        return errno;
    }
    return err;
}

// Format characters that are text: signs shown over the digits that follow
// (Arabic, Syriac, Kaithi) and the controls Egyptian hieroglyphs and
// shorthand are written with.
bool VisibleFormat(char32_t c) {
    return (c >= 0x0600 && c <= 0x0605) || c == 0x06DD || c == 0x070F || c == 0x0890 ||
           c == 0x0891 || c == 0x08E2 || c == 0x110BD || c == 0x110CD ||
           (c >= 0x13430 && c <= 0x1345F) || (c >= 0x1BCA0 && c <= 0x1BCA3);
}

bool Shown(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return !QChar::isSpace(c) && category != QChar::Other_Control &&
           category != QChar::Other_Format;
}

// Which characters of a title a file name leaves out: controls (C0, DEL,
// C1), line and paragraph separators, and invisible format characters, the
// bidirectional ones among them, which make "x\u202Egpj.exe" show as
// "xexe.jpg". Kept as text: ZWNJ and ZWJ between two shown characters (the
// spelling of Persian and Indic words, emoji sequences), the tags of an
// emoji flag, and the format characters that show (VisibleFormat).
QList<bool> LeftOut(const QList<uint> &text) {
    QList<bool> out(text.size(), false);
    QList<bool> flagTag(text.size(), false);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != 0x1F3F4)
            continue;
        qsizetype end = i + 1;
        while (end < text.size() && text[end] >= 0xE0020 && text[end] <= 0xE007E)
            ++end;
        if (end > i + 1 && end < text.size() && text[end] == 0xE007F)
            for (qsizetype k = i + 1; k <= end; ++k)
                flagTag[k] = true;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            out[i] = true;
            break;
        case QChar::Other_Format:
            if (c == 0x200C || c == 0x200D)
                out[i] =
                    i == 0 || i + 1 == text.size() || !Shown(text[i - 1]) || !Shown(text[i + 1]);
            else
                out[i] = !flagTag[i] && !VisibleFormat(c);
            break;
        default:
            break;
        }
    }
    return out;
}

} // namespace

QString FileNameTitle(const QString &title) {
    // Characters FAT, exFAT and Windows shares refuse: the file must survive a
    // copy to a stick or a share.
    static const QString refused = QStringLiteral("\\:*?\"<>|");
    const QList<uint> text = title.toUcs4();
    const QList<bool> leftOut = LeftOut(text);
    QString name;
    name.reserve(title.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (leftOut[i] || c == U'/')
            continue;
        if (c < 0x80 && refused.contains(QChar(c)))
            name += QLatin1Char('_');
        else
            name += QString::fromUcs4(&c, 1);
    }
    return trimNameEnds(name);
}

QString FreeTargetName(const QString &folder, const QString &title, const QString &ext) {
    const QString base = fitTitle(FileNameTitle(title), ext);
    const QString dir = folder + QLatin1Char('/');
    for (int n = 0;; ++n) {
        const QString candidate = dir + nameFor(base, ext, n);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

void CheckTargetFolder(const QString &folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        throwWithCause(QStringLiteral("the target folder ") + folder +
                           QStringLiteral(" cannot be used"),
                       errno);
    if (!S_ISDIR(st.st_mode))
        throw JobError("the target folder is not a folder: " + folder.toStdString(),
                       CauseKind::Local);
    // access() knows a read-only file system, and the rights of the user we run as.
    if (::access(path.constData(), W_OK | X_OK) != 0)
        throwWithCause(QStringLiteral("the target folder ") + folder +
                           QStringLiteral(" cannot be written"),
                       errno);
}

QString DownloadTarget(const QString &folderText, const QString &title, const Quality &quality) {
    const QString ext = quality.extension();
    if (ext.isEmpty())
        throw JobError("the quality entry names no container");
    QString folder = folderText;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString name = fitTitle(FileNameTitle(title), ext);
    if (name.isEmpty())
        throw JobError("the title leaves no file name: \"" + title.toStdString() + '"',
                       CauseKind::Local);
    CheckTargetFolder(folder.isEmpty() ? QStringLiteral("/") : folder);
    return folder + QLatin1Char('/') + nameFor(name, ext, 0);
}

namespace {

// Copies from into a new file to (created exclusively, never through a
// link); 0 on success, else the errno of the step that failed.
int copyFile(const QString &from, const QString &to) {
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return errno;
    const int out = ::open(QFile::encodeName(to).constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return err;
    }
    std::vector<char> buffer(1 << 20);
    int err = 0;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            err = got < 0 ? errno : 0;
            break;
        }
        for (ssize_t done = 0; done < got && err == 0;) {
            const ssize_t put = ::write(out, buffer.data() + done, size_t(got - done));
            if (put < 0 && errno != EINTR)
                err = errno;
            else if (put > 0)
                done += put;
        }
        if (err)
            break;
    }
    // A full disk may only show when the data reaches it.
    if (err == 0 && ::fsync(out) != 0)
        err = errno;
    if (::close(out) != 0 && err == 0)
        err = errno;
    ::close(in);
    return err;
}

} // namespace

namespace {

// 0666 less the process's umask: the mode any program's new file gets.
mode_t usualFileMode() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return 0666 & ~mask;
            }
    const mode_t mask = ::umask(0022);
    ::umask(mask);
    return 0666 & ~mask;
}

// Places from in folder under the first free name for title.ext; the path,
// or empty with *error set.
QString placeInFolder(const QString &from, const QString &folder, const QString &title,
                      const QString &ext, QString *error) {
    QString source = from;
    // A copy inside the folder when the folders are on different file systems.
    QString staged;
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
            // Our temporaries are private; the result is for the user, the
            // media server and the other accounts the umask lets in.
            ::chmod(QFile::encodeName(candidate).constData(), usualFileMode());
            return candidate;
        }
        if (err == EXDEV && staged.isEmpty()) {
            staged = folder + QStringLiteral("/.tavrix-") + QString::number(::getpid()) +
                     QStringLiteral(".part");
            ::unlink(QFile::encodeName(staged).constData());
            if (const int copyErr = copyFile(from, staged); copyErr != 0)
                return fail(QStringLiteral("cannot copy ") + from + QStringLiteral(" to ") +
                            folder + QStringLiteral(": ") + ErrnoText(copyErr));
            source = staged;
            continue;
        }
        if (err != EEXIST || sameFile(source, candidate))
            return fail(QStringLiteral("cannot move ") + from + QStringLiteral(" to ") + candidate +
                        QStringLiteral(": ") + ErrnoText(err));
    }
    return fail(QStringLiteral("no free name in ") + folder);
}

} // namespace

QString MoveToFreeName(const QString &from, const QString &target, QString *error) {
    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    const QString fileName = targetInfo.fileName();
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString title = dot > 0 ? fileName.left(dot) : fileName;
    const QString ext = dot > 0 ? fileName.mid(dot + 1) : QString();

    error->clear();
    if (!QFileInfo(from).isFile()) {
        *error = QStringLiteral("no file to move: ") + from;
        return {};
    }
    QString cause;
    const QString placed = placeInFolder(from, folder, title, ext, &cause);
    if (!placed.isEmpty())
        return placed;

    // The chosen folder was removed, is read-only or full: the finished file
    // is never thrown away for that. It goes to the default download folder,
    // else the home folder, else stays beside the temporary (a rename there
    // needs no free space), under its title.
    QStringList shelters{DefaultDownloadFolder(), QDir::homePath(), QFileInfo(from).absolutePath()};
    QDir().mkpath(shelters.constFirst());
    for (const QString &shelter : shelters) {
        if (QFileInfo(shelter).canonicalFilePath() == QFileInfo(folder).canonicalFilePath())
            continue;
        QString ignored;
        const QString kept = placeInFolder(from, shelter, title, ext, &ignored);
        if (!kept.isEmpty()) {
            *error = cause + QStringLiteral("; the file was kept as ") + kept;
            return kept;
        }
    }
    *error = cause;
    return {};
}

QString WithoutExtension(const QString &path) {
    qsizetype sep = -1;
    for (QChar c : {QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char(':')})
        sep = qMax(sep, path.lastIndexOf(c));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > sep ? path.left(dot) : path;
}

bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *cause) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    QByteArray temp = QFile::encodeName(folder + QStringLiteral("/.") + info.fileName() +
                                        QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        *cause = ErrnoText(errno);
        return false;
    }
    int err = 0;
    for (qsizetype done = 0; err == 0 && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n == 0 || errno != EINTR)
            err = n == 0 ? EIO : errno;
    }
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(temp.constData());
        *cause = ErrnoText(err);
        return false;
    }
    // The rename itself reaches the disk only with its folder.
    if (const int dir =
            ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0)
        ::close(fd_);
}

Descriptor::Descriptor(Descriptor &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Descriptor &Descriptor::operator=(Descriptor &&other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool FolderNames(int fd, std::vector<std::string> &names) {
    const int own = ::dup(fd);
    if (own < 0)
        return false;
    DIR *dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return false;
    }
    ::rewinddir(dir); // the copy shares its position with fd
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return true;
}

namespace {

QString amountText(qint64 bytes) {
    return bytes % (1 << 20) == 0 ? QString::number(bytes >> 20) + QStringLiteral(" MiB")
                                  : QString::number(bytes >> 10) + QStringLiteral(" KiB");
}

} // namespace

SavedFile ReadSavedFile(int folder, const QString &name, qint64 maxBytes) {
    SavedFile file;
    const QByteArray native = QFile::encodeName(name);
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const Descriptor fd(::openat(folder, native.constData(),
                                 O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid()) {
        const int err = errno;
        if (err == ENOENT)
            return file;
        const bool link = err == ELOOP &&
                          ::fstatat(folder, native.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISLNK(info.st_mode);
        file.outcome = link ? SavedFile::Outcome::Refused : SavedFile::Outcome::Unreadable;
        file.problem = link ? QStringLiteral("it is a symbolic link") : ErrnoText(err);
        return file;
    }
    if (::fstat(fd.get(), &info) != 0) {
        file.outcome = SavedFile::Outcome::Unreadable;
        file.problem = ErrnoText(errno);
        return file;
    }
    file.outcome = SavedFile::Outcome::Refused;
    if (!S_ISREG(info.st_mode)) {
        file.problem = S_ISFIFO(info.st_mode)  ? QStringLiteral("it is a FIFO")
                       : S_ISDIR(info.st_mode) ? QStringLiteral("it is a folder")
                                               : QStringLiteral("it is not a regular file");
        return file;
    }
    // One byte more than allowed tells a file that grew meanwhile.
    QByteArray bytes(qsizetype(qMin<qint64>(info.st_size, maxBytes) + 1), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            file.outcome = SavedFile::Outcome::Unreadable;
            file.problem = ErrnoText(errno);
            return file;
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxBytes) {
        file.problem = QStringLiteral("it is larger than ") + amountText(maxBytes);
        return file;
    }
    bytes.truncate(got);
    file.outcome = SavedFile::Outcome::Read;
    file.bytes = std::move(bytes);
    return file;
}

QString SetAside(int folder, const QString &name, const QString &tag) {
    const QString aside = name + QLatin1Char('.') + tag + QLatin1Char('-') +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QByteArray from = QFile::encodeName(name), to = QFile::encodeName(aside);
    if (::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0)
        return aside;
    if (errno != EINVAL && errno != ENOSYS)
        return {};
    // A file system without RENAME_NOREPLACE: the name is checked first.
    struct stat st {};
    if (::fstatat(folder, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return {};
    }
    return ::renameat(folder, from.constData(), folder, to.constData()) == 0 ? aside : QString();
}
