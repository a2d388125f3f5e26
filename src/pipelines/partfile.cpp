/*
 * Wraps one file descriptor together with the decision whether its file survives. create and open
 * return an object only once the descriptor is usable, and reserve, writeAt and matches then work
 * at explicit offsets, without a shared file position. The flag committed_ settles the end: unless
 * commit succeeded or keep was called, the destructor deletes the file.
 */
#include "pipelines/partfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray native(const QString &path) {
    return QFile::encodeName(path);
}
} // namespace

std::unique_ptr<PartFile> PartFile::create(const QString &path, QString *error) {
    const QByteArray name = native(path);
    // A path with nothing at it is the normal case, so ENOENT passes; other errors stop here.
    if (::unlink(name.constData()) != 0 && errno != ENOENT) {
        *error = QStringLiteral("cannot remove ") + path + QStringLiteral(": ") +
                 QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    const int fd =
        ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = QStringLiteral("cannot create ") + path + QStringLiteral(": ") +
                 QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    return std::unique_ptr<PartFile>(new PartFile(fd, path));
}

std::unique_ptr<PartFile> PartFile::open(const QString &path, QString *error) {
    const int fd = ::open(native(path).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("cannot open ") + path + QStringLiteral(": ") +
                 QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    struct stat info {};
    // Checked on the open descriptor, not on the path, so the answer concerns the very file that
    // will be written. A refused file is closed but stays on disk, as no PartFile exists yet to
    // remove it.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
        ::close(fd);
        *error = path + QStringLiteral(" is not a part file of ours");
        return nullptr;
    }
    return std::unique_ptr<PartFile>(new PartFile(fd, path));
}

PartFile::~PartFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_)
        ::unlink(native(path_).constData());
}

QString PartFile::failure(const char *what) const {
    return QString::fromLatin1(what) + QLatin1Char(' ') + path_ + QStringLiteral(": ") +
           QString::fromLocal8Bit(std::strerror(errno));
}

// A length of zero or less means there is nothing to reserve, and the file is left as it is.
bool PartFile::reserve(qint64 length, QString *error) {
    if (length <= 0)
        return true;
    if (::fallocate(fd_, 0, 0, length) == 0)
        return true;
    // Only a missing fallocate leads to the fallback; a full disk, for instance, is reported as a
    // failure.
    if (errno != EOPNOTSUPP && errno != ENOSYS) {
        *error = failure("cannot write");
        return false;
    }
    // A file system without fallocate: at least the size is set.
    if (::ftruncate(fd_, length) != 0) {
        *error = failure("cannot write");
        return false;
    }
    return true;
}

// pwrite may take fewer bytes than asked, so the loop goes on from where it stopped: 100 bytes at
// offset 500 with 60 taken continues with 40 at 560.
bool PartFile::writeAt(const char *data, qint64 size, qint64 offset, QString *error) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, data, size_t(size), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = failure("cannot write");
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

bool PartFile::matches(const char *data, qint64 size, qint64 offset, QString *error) const {
    char disk[64 * 1024];
    while (size > 0) {
        const ssize_t n = ::pread(fd_, disk, size_t(qMin<qint64>(size, sizeof disk)), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = failure("cannot read");
            return false;
        }
        // Reaching the end of the file counts as a difference. *error is not set here, which tells
        // a mismatch from a failed read.
        if (n == 0 || std::memcmp(disk, data, size_t(n)) != 0)
            return false;
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

bool PartFile::clear(QString *error) {
    return truncate(0, error);
}

bool PartFile::truncate(qint64 length, QString *error) {
    if (::ftruncate(fd_, length) == 0)
        return true;
    *error = failure("cannot write");
    return false;
}

// Gives -1 when the size cannot be read, so that it is not mistaken for an empty file.
qint64 PartFile::size() const {
    struct stat info {};
    return ::fstat(fd_, &info) == 0 ? qint64(info.st_size) : -1;
}

bool PartFile::sync(QString *error) {
    if (::fdatasync(fd_) == 0)
        return true;
    *error = failure("cannot write");
    return false;
}

int PartFile::duplicate() const {
    return ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
}

// Closes before renaming, so an error that close reports keeps the file from getting its final
// name. After either failure committed_ is still false and the destructor removes the part file.
bool PartFile::commit(const QString &target, QString *error) {
    if (::close(fd_) != 0) {
        // The descriptor must not be closed again, even after a failed close: its number may
        // already belong to another file.
        fd_ = -1;
        *error = failure("cannot write");
        return false;
    }
    fd_ = -1;
    if (::rename(native(path_).constData(), native(target).constData()) != 0) {
        *error = QStringLiteral("cannot rename ") + path_ + QStringLiteral(" to ") + target +
                 QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    committed_ = true;
    return true;
}
