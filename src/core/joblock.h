#pragma once

#include <QLockFile>
#include <QString>

// One process at a time in the shared temporary folder: two tavrix-cli
// processes started side by side by a script, or the window and a script,
// would each remove what they take for the other's leftovers; the second
// one waits for the first or gives up. Within one process the lock is
// shared: the queue's items run side by side (their temporary names are
// made exclusively), and the lock file is held while any JobLock of the
// process holds it.
class JobLock {
public:
    JobLock() = default;
    JobLock(const JobLock &) = delete;
    JobLock &operator=(const JobLock &) = delete;
    ~JobLock();

    enum class Attempt {
        Held,  // the lock is ours; what a killed job left in the folder is gone
        Busy,  // a live owner holds it (or one that may be writing it): try again later
        Failed // the lock file cannot be made
    };

    // One attempt at job.lock in the private temporary folder, without
    // waiting; Held at once when another JobLock of this process holds it.
    // A lock whose owner cannot be read (an empty or garbage file, once it
    // is older than a moment) or is no longer alive is stale and taken
    // over. When the process first takes the lock, what a killed job left
    // in the folder is removed (RemoveLeftovers). Throws JobError when the
    // temporary folder is unusable. A front end that waits for a busy lock
    // calls this again after a pause of kRetryMs.
    Attempt tryAcquire();

    static constexpr int kRetryMs = 200;

    // A lock file written by its owner a moment ago may not hold its owner
    // yet: an unreadable one is stale only when it is older than this.
    static constexpr int kUnreadableGraceMs = 2000;

private:
    bool held_ = false;
};
