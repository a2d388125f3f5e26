#include "core/joblock.h"

#include "core/fileutil.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QSysInfo>
#include <QTimer>

#include <cerrno>
#include <csignal>

namespace {
constexpr int kRetryMs = 200;
} // namespace

bool JobLock::ownerGone() const {
    qint64 pid = 0;
    QString host;
    QString app;
    if (!lock_->getLockInfo(&pid, &host, &app) || pid <= 0) {
        // Unreadable: stale once its writer has had time to fill it in.
        const QFileInfo file(lock_->fileName());
        const QDateTime written = file.lastModified();
        return !written.isValid() ||
               qAbs(written.msecsTo(QDateTime::currentDateTime())) > kUnreadableGraceMs;
    }
    // The folder is this machine's own; an owner of another name cannot be asked.
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

bool JobLock::acquire(const std::function<void()> &onWait,
                      const std::function<bool()> &keepWaiting) {
    const QString dire = GetTempDirectory();
    lock_ = std::make_unique<QLockFile>(dire + QStringLiteral("job.lock"));
    // Stale by age never: a long conversion holds the lock for its whole run.
    // QLockFile itself takes over a lock whose owner process has died; the
    // other stale cases are judged here.
    lock_->setStaleLockTime(0);
    bool told = false;
    while (!lock_->tryLock(0)) {
        if (lock_->error() != QLockFile::LockFailedError)
            return false;
        if (ownerGone()) {
            // One remover at a time, as QLockFile does it, held until the lock
            // is ours: two jobs that both found the lock stale must not remove
            // each other's new lock.
            QLockFile remover(lock_->fileName() + QStringLiteral(".rmlock"));
            if (remover.tryLock(0) && ownerGone()) {
                lock_->removeStaleLockFile();
                if (lock_->tryLock(0))
                    break;
            }
        }
        if (!told) {
            onWait();
            told = true;
        }
        if (!keepWaiting())
            return false;
        QEventLoop pause;
        QTimer::singleShot(kRetryMs, &pause, &QEventLoop::quit);
        pause.exec();
    }
    RemoveLeftovers(dire);
    return true;
}
