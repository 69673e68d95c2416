#pragma once
// A hook in the file layer for tests of what a process killed in the middle
// of a change leaves behind. Every step that changes a file on disk (a
// write, a truncation, a flush to the device, a rename, a file created) is
// counted; when the environment variable PAPYREL_KILL_AT_STEP holds a number
// N > 0, the process kills itself with SIGKILL just before its Nth step, so
// that a test can stop an operation at each of its steps in turn, with no
// timing involved. Unset (the default) the hook only compares a number.
//
// A device that will not take a file: when PAPYREL_FAIL_SYNC_OF names a file
// (its path, or its name alone), every request to put that file on the disk
// (fdatasync) fails as a failing device's does (EIO), so that a test can see
// what an operation reports then and what it leaves behind. Unset (the
// default), nothing fails.

#include <string>

namespace xbase::fault {

// Counts one step; does not return when it is the step to die at.
void Step();

// Whether the device is to refuse putting the file at `path` on the disk.
bool SyncRefused(const std::string& path);

}  // namespace xbase::fault
