#include "core/joblock.h"

#include "core/fileutil.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>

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

JobLock::Attempt JobLock::tryAcquire() {
    const QString tempFolder = PrivateTempFolder();
    if (!lock_) {
        lock_ = std::make_unique<QLockFile>(tempFolder + QStringLiteral("job.lock"));
        // Stale by age never: a long conversion holds the lock for its whole run.
        // QLockFile itself takes over a lock whose owner process has died; the
        // other stale cases are judged here.
        lock_->setStaleLockTime(0);
    }
    if (!lock_->tryLock(0)) {
        if (lock_->error() != QLockFile::LockFailedError)
            return Attempt::Failed;
        if (!ownerGone())
            return Attempt::Busy;
        // One remover at a time, as QLockFile does it, held until the lock
        // is ours: two jobs that both found the lock stale must not remove
        // each other's new lock.
        QLockFile remover(lock_->fileName() + QStringLiteral(".rmlock"));
        if (!remover.tryLock(0) || !ownerGone())
            return Attempt::Busy;
        lock_->removeStaleLockFile();
        if (!lock_->tryLock(0))
            return Attempt::Busy;
    }
    RemoveLeftovers(tempFolder);
    return Attempt::Held;
}
