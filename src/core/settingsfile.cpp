#include "core/settingsfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qsizetype kExcerptLength = 40;

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

SettingsFile ReadSettingsFile(const QString &path, qint64 maxBytes) {
    SettingsFile file;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        file.exists = errno != ENOENT;
        if (file.exists)
            file.problem = systemError();
        return file;
    }
    file.exists = true;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        file.problem = systemError();
    } else if (!S_ISREG(info.st_mode)) {
        file.problem = QStringLiteral("not a regular file");
    } else {
        file.bytes.resize(qsizetype(qMin<qint64>(maxBytes, info.st_size)));
        qsizetype got = 0;
        while (got < file.bytes.size()) {
            const ssize_t n = ::read(fd, file.bytes.data() + got, size_t(file.bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                file.problem = systemError();
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        file.bytes.truncate(got);
    }
    ::close(fd);
    if (!file.problem.isEmpty())
        file.bytes.clear();
    return file;
}

QString SettingsExcerpt(const QByteArray &line) {
    const QString text = QString::fromUtf8(line);
    QString excerpt;
    for (const QChar c : text.left(kExcerptLength))
        excerpt += c.isPrint() ? c : QLatin1Char('?');
    if (text.size() > kExcerptLength)
        excerpt += QStringLiteral("...");
    return excerpt;
}
