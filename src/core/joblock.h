#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// One job at a time in the shared temporary folder. Its names (tin, vou, aou,
// aoun + extension) are fixed, so two tavrix-cli jobs started side by side by
// a script, or the window and a script, would write the same file; the
// second one waits for the first or gives up.
class JobLock {
public:
    enum class Attempt {
        Held,  // the lock is ours; what a killed job left in the folder is gone
        Busy,  // a live owner holds it (or one that may be writing it): try again later
        Failed // the lock file cannot be made
    };

    // One attempt at job.lock in the private temporary folder, without
    // waiting. A lock whose owner cannot be read (an empty or garbage file,
    // once it is older than a moment) or is no longer alive is stale and
    // taken over. Once the lock is held, what a killed job left in the
    // folder is removed (RemoveLeftovers). Throws JobError when the
    // temporary folder is unusable. A front end that waits for a busy lock
    // calls this again after a pause of kRetryMs.
    Attempt tryAcquire();

    static constexpr int kRetryMs = 200;

    // A lock file written by its owner a moment ago may not hold its owner
    // yet: an unreadable one is stale only when it is older than this.
    static constexpr int kUnreadableGraceMs = 2000;

private:
    bool ownerGone() const;

    std::unique_ptr<QLockFile> lock_;
};
