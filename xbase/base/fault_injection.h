#pragma once
// A hook in the file layer for tests of what a process killed in the middle
// of a change leaves behind. Every step that changes a file on disk (a
// write, a truncation, a flush to the device, a rename, a file created) is
// counted; when the environment variable PAPYREL_KILL_AT_STEP holds a number
// N > 0, the process kills itself with SIGKILL just before its Nth step, so
// that a test can stop an operation at each of its steps in turn, with no
// timing involved. Unset (the default) the hook only compares a number.

namespace xbase::fault {

// Counts one step; does not return when it is the step to die at.
void Step();

}  // namespace xbase::fault
