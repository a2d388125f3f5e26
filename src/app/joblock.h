#pragma once

#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

// One job at a time in the shared temporary folder. Its names (tin, vou, aou,
// aoun + extension) are fixed, so two tavrix-cli jobs started side by side by
// a script, or the window and a script, would write the same file; the
// second one waits here or gives up.
class JobLock {
public:
    // lockPath: a file in the temporary folder. keepWaiting is asked between
    // attempts (it also lets events run); waiting starts by calling onWait once.
    // Returns false when keepWaiting said stop or the lock cannot be made.
    bool acquire(const QString &lockPath, const std::function<void()> &onWait,
                 const std::function<bool()> &keepWaiting);

private:
    std::unique_ptr<QLockFile> lock_;
};
