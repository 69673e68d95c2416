#pragma once
// Runs a Python script with the system's python3, for tests that hand files
// to Python's xBase readers and writers.

#include <string>

#include "tests/support/temp_dir.h"

namespace testing_support {

inline constexpr const char* kPython = "/usr/bin/python3";
// The exit status a script uses when a module it needs is missing.
inline constexpr int kMissingModule = 77;

// Writes `script` into `dir` and runs it; returns its exit status (-1 when
// it could not run) and its standard output and error in `out`.
int RunPython(const TempDir& dir, const std::string& script, std::string& out);

}  // namespace testing_support
