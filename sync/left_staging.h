#pragma once
// Earlier versions of copy and sync worked on copies of the tables in a
// staging folder beside them (".papyrel-staging-<process id>-<n>"), which a
// killed process left behind. The next copy or sync into the folder removes
// those whose process is gone.

#include <string>

namespace task_sync {

// Removes the staging folders beside the table at `tablePath` whose process
// no longer runs; returns how many. Errors are ignored (a folder that cannot
// be removed stays for the next time).
int RemoveLeftStaging(const std::string& tablePath);

}  // namespace task_sync
