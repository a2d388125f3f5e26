/*
 * Polls a lock file: after each failed attempt the caller decides whether to go on, and a short
 * local event loop fills the pause.
 */
#include "joblock.h"

#include "fileutil.h"

#include <QEventLoop>
#include <QTimer>

namespace {
constexpr int kRetryMs = 200;
} // namespace

bool JobLock::acquire(const std::function<void()> &onWait,
                      const std::function<bool()> &keepWaiting) {
    lock_ = std::make_unique<QLockFile>(GetTempDirectory() + QStringLiteral("job.lock"));
    // Stale only when its owner has died (QLockFile checks the process id).
    lock_->setStaleLockTime(0);
    bool told = false;
    while (!lock_->tryLock(0)) {
        // LockFailedError means another holder, which may let go; other errors end the wait at
        // once, since retrying is meant only for a held lock.
        if (lock_->error() != QLockFile::LockFailedError)
            return false;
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
    return true;
}
