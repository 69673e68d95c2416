#pragma once
// Another program of the tests in a process of its own, started with
// posix_spawn (not a fork: a forked child shares the parent's open files, and
// so its locks), and its exit.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

// Starts `args` (the program first) with this process's environment and the
// file actions given, if any; the process id, or -1 when it could not start.
inline pid_t Spawn(std::vector<std::string> args, const posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), environ), 0);
  return pid;
}

// The exit code of `pid`; -2 while it still runs (with WNOHANG in `flags`),
// -1 when it ended without exiting.
inline int ExitStatus(pid_t pid, int flags = 0) {
  int status = -1;
  if (waitpid(pid, &status, flags) != pid) return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
