#pragma once

#include <QString>

// A file moved into a folder on another file system is first copied there
// under a hidden name of the copying process, ".tavrix-PID.part". A process
// killed during the copy leaves it behind: this removes those of processes
// that are gone (ours only, regular files only) from folder. Returns how
// many it removed.
int RemoveDeadStagedCopies(const QString &folder);
