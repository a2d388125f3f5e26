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
    // Takes job.lock in the private temporary folder. A lock whose owner
    // cannot be read (an empty or garbage file, once it is older than a
    // moment) or is no longer alive is stale and taken over. While a live
    // owner holds it, onWait is called once, and keepWaiting is asked before
    // every pause between attempts (the pauses let events run). Once the lock
    // is held, what a killed job left in the folder is removed
    // (RemoveLeftovers). Returns false when keepWaiting said stop or the lock
    // cannot be made; throws JobError when the temporary folder is unusable.
    bool acquire(const std::function<void()> &onWait, const std::function<bool()> &keepWaiting);

    // A lock file written by its owner a moment ago may not hold its owner
    // yet: an unreadable one is stale only when it is older than this.
    static constexpr int kUnreadableGraceMs = 2000;

private:
    bool ownerGone() const;

    std::unique_ptr<QLockFile> lock_;
};
