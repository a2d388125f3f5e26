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
    // Takes job.lock in the private temporary folder. When it is held,
    // onWait is called once, and keepWaiting is asked before every pause
    // between attempts (the pauses let events run). Returns false when
    // keepWaiting said stop or the lock cannot be made; throws JobError when
    // the temporary folder is unusable.
    bool acquire(const std::function<void()> &onWait, const std::function<bool()> &keepWaiting);

private:
    std::unique_ptr<QLockFile> lock_;
};
