#include "core/joblock.h"

#include "core/fileutil.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <memory>

namespace {

// The process's hold on job.lock, shared by its JobLocks (all on the GUI thread).
struct SharedLock {
    std::unique_ptr<QLockFile> file;
    int holders = 0;
};

SharedLock &processLock() {
    static SharedLock lock;
    return lock;
}

bool ownerGone(const QLockFile &lock) {
    qint64 pid = 0;
    QString host;
    QString app;
    if (!lock.getLockInfo(&pid, &host, &app) || pid <= 0) {
        // Unreadable: stale once its writer has had time to fill it in.
        const QFileInfo file(lock.fileName());
        const QDateTime written = file.lastModified();
        return !written.isValid() ||
               qAbs(written.msecsTo(QDateTime::currentDateTime())) > JobLock::kUnreadableGraceMs;
    }
    // The folder is this machine's own; an owner of another name cannot be asked.
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

JobLock::~JobLock() {
    SharedLock &shared = processLock();
    if (held_ && --shared.holders == 0)
        shared.file.reset(); // unlocks
}

JobLock::Attempt JobLock::tryAcquire() {
    if (held_)
        return Attempt::Held;
    SharedLock &shared = processLock();
    if (shared.holders > 0) {
        // Another job of this process holds it: its files are not leftovers.
        ++shared.holders;
        held_ = true;
        return Attempt::Held;
    }
    const QString tempFolder = PrivateTempFolder();
    auto lock = std::make_unique<QLockFile>(tempFolder + QStringLiteral("job.lock"));
    // Stale by age never: a long conversion holds the lock for its whole run.
    // QLockFile itself takes over a lock whose owner process has died; the
    // other stale cases are judged here.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError)
            return Attempt::Failed;
        if (!ownerGone(*lock))
            return Attempt::Busy;
        // One remover at a time, as QLockFile does it, held until the lock
        // is ours: two jobs that both found the lock stale must not remove
        // each other's new lock.
        QLockFile remover(lock->fileName() + QStringLiteral(".rmlock"));
        if (!remover.tryLock(0) || !ownerGone(*lock))
            return Attempt::Busy;
        lock->removeStaleLockFile();
        if (!lock->tryLock(0))
            return Attempt::Busy;
    }
    RemoveLeftovers(tempFolder);
    shared.file = std::move(lock);
    shared.holders = 1;
    held_ = true;
    return Attempt::Held;
}
