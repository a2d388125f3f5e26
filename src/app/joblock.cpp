#include "joblock.h"

#include <QEventLoop>
#include <QTimer>

namespace {
constexpr int kRetryMs = 200;
} // namespace

bool JobLock::acquire(const QString &lockPath, const std::function<void()> &onWait,
                      const std::function<bool()> &keepWaiting) {
    lock_ = std::make_unique<QLockFile>(lockPath);
    // Stale only when its owner has died (QLockFile checks the process id).
    lock_->setStaleLockTime(0);
    bool told = false;
    while (!lock_->tryLock(0)) {
        if (lock_->error() != QLockFile::LockFailedError)
            return false;
        if (!told) {
            onWait();
            told = true;
        }
        QEventLoop pause;
        QTimer::singleShot(kRetryMs, &pause, &QEventLoop::quit);
        pause.exec();
        if (!keepWaiting())
            return false;
    }
    return true;
}
