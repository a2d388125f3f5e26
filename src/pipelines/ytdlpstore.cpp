/*
 * Keeps the state of an update on disk: the folder, a JSON record, the lock's path and the new
 * program's temporary file. An update prepares the folder first, as the lock lies in it, and
 * clears leftovers only under that lock, since another update's unfinished file carries the same
 * prefix. The record is replaced as a whole and read back leniently.
 */
#include "pipelines/ytdlpstore.h"

#include "core/fileutil.h"
#include "pageanalysis/ytdlpprogram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString RecordPath() {
    return YtdlpUpdateFolder() + QStringLiteral("/status.json");
}

} // namespace

YtdlpUpdateRecord ReadYtdlpUpdateRecord() {
    QFile file(RecordPath());
    YtdlpUpdateRecord record;
    if (!file.open(QIODevice::ReadOnly))
        return record;
    const QJsonObject o = QJsonDocument::fromJson(file.read(64 * 1024)).object();
    record.version = o.value(QLatin1String("version")).toString();
    record.from = o.value(QLatin1String("from")).toString();
    // An absent or malformed date gives an invalid QDateTime, which callers must test for.
    record.installed =
        QDateTime::fromString(o.value(QLatin1String("installed")).toString(), Qt::ISODate);
    record.lastCheck =
        QDateTime::fromString(o.value(QLatin1String("lastCheck")).toString(), Qt::ISODate);
    record.lastOutcome = o.value(QLatin1String("lastOutcome")).toString();
    return record;
}

bool WriteYtdlpUpdateRecord(const YtdlpUpdateRecord &record, QString *cause) {
    QJsonObject o;
    o.insert(QLatin1String("version"), record.version);
    o.insert(QLatin1String("from"), record.from);
    // An invalid date is written as an empty string and reads back as invalid.
    o.insert(QLatin1String("installed"), record.installed.toUTC().toString(Qt::ISODate));
    o.insert(QLatin1String("lastCheck"), record.lastCheck.toUTC().toString(Qt::ISODate));
    o.insert(QLatin1String("lastOutcome"), record.lastOutcome);
    return WriteFileAtomically(RecordPath(), QJsonDocument(o).toJson(), cause);
}

bool PrepareYtdlpFolder(QString *cause) {
    const QString folder = YtdlpUpdateFolder();
    if (!QDir().mkpath(folder)) {
        *cause = QStringLiteral("%1 cannot be made").arg(folder);
        return false;
    }
    struct stat st {};
    // mkpath() also succeeds on a folder that exists, so its nature is checked afterwards. lstat()
    // does not follow a link, which therefore fails the directory test.
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::getuid()) {
        *cause = QStringLiteral("%1 is not a folder of the user's own").arg(folder);
        return false;
    }
    // An existing folder with mode 0755, for example, is narrowed to 0700.
    if ((st.st_mode & 0777) != 0700 && ::chmod(QFile::encodeName(folder).constData(), 0700) != 0) {
        *cause = QStringLiteral("%1 cannot be made private").arg(folder);
        return false;
    }
    return true;
}

int RemoveYtdlpLeftovers() {
    QDir folder(YtdlpUpdateFolder());
    int removed = 0;
    // The names begin with a dot, so without QDir::Hidden the list would leave them out.
    const QStringList names =
        folder.entryList({QLatin1String(kYtdlpIncomingPrefix) + QLatin1Char('*')},
                         QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        removed += folder.remove(name) ? 1 : 0;
    return removed;
}

QString YtdlpUpdateLockPath() {
    return YtdlpUpdateFolder() + QStringLiteral("/.update.lock");
}

void TidyYtdlpFolder() {
    if (!QFileInfo(YtdlpUpdateFolder()).isDir())
        return;
    QLockFile lock(YtdlpUpdateLockPath());
    lock.setStaleLockTime(0); // stale only once its process is gone
    // Does not wait: when an update holds the lock, the files stay. The lock is held until the
    // function returns, past the removal.
    if (lock.tryLock(0))
        RemoveYtdlpLeftovers();
}

IncomingFile::IncomingFile(const QString &folder) {
    path_ = folder + QLatin1Char('/') + QLatin1String(kYtdlpIncomingPrefix) +
            QString::number(QRandomGenerator::system()->generate64(), 36);
}

IncomingFile::~IncomingFile() {
    if (!kept_)
        ::unlink(QFile::encodeName(path_).constData());
}

bool IncomingFile::write(const QByteArray &bytes) {
    // O_EXCL refuses a name that exists, so a second write() on the same object fails.
    const Descriptor fd(::open(QFile::encodeName(path_).constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid())
        return fail();
    // write() may take fewer bytes than asked; done marks where the next call goes on.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd.get(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail();
        done += n;
    }
    // The execute bit comes last, once the bytes are synced, so an incomplete file cannot be run.
    // fail() reads errno, so it must follow the failing call directly.
    return (::fsync(fd.get()) == 0 && ::fchmod(fd.get(), 0700) == 0) || fail();
}

bool IncomingFile::fail() {
    error_ = ErrnoText(errno);
    return false;
}
