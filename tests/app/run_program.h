/*
 * Runs a built program as a separate process, with no shell in between, and hands back its exit
 * status together with everything it wrote to standard output and standard error. RunProgram sends
 * the child's two output streams into files in a scratch folder, waits for the child, and reads
 * both files back through ReadWhole. IssuesProgram and DbfProgram build the paths of the two
 * programs from the build folder. RunIssuesAs adds the acting user to the arguments and then calls
 * RunProgram.
 */
#pragma once
// Runs a built program directly (posix_spawn, no shell) with the arguments
// given, and collects its exit status, standard output and standard error.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace app_test {

struct ProgramResult {
  // Stays -1 when the spawn fails, when waitpid does not return this child, or when the child ends
  // without a normal exit, for instance when a signal kills it, so a test never mistakes these
  // cases for exit status 0.
  int status = -1;
  std::string out;
  std::string err;
};

// Gives an empty string when the file cannot be opened, because inserting a buffer that yields
// nothing leaves the output stream empty.
inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// `scratch` is a folder for the two capture files.
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::string& scratch) {
  ProgramResult result;
  const std::string outPath = scratch + "/stdout.txt";
  const std::string errPath = scratch + "/stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors 1 and 2 are opened in the child before it runs, with O_TRUNC, so each capture file
  // holds only this run's output; two runs that share one scratch folder at the same time would
  // write into the same pair of files.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  // argv[0] is the program path itself; the const_cast only matches posix_spawn's signature, which
  // takes char* const[] and leaves the strings unchanged.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The child inherits this process's environment through environ.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int wstatus = 0;
    if (waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = ReadWhole(outPath);
  result.err = ReadWhole(errPath);
  return result;
}

inline std::string IssuesProgram() { return std::string(PAPYREL_BINARY_DIR) + "/app/papyrel-issues"; }
inline std::string DbfProgram() { return std::string(PAPYREL_BINARY_DIR) + "/xbase/cli/papyrel-dbf"; }

// papyrel-issues with `args`, as `user`.
inline ProgramResult RunIssuesAs(const std::string& user, std::vector<std::string> args, const std::string& scratch) {
  // args is taken by value, so the caller's vector is not changed; the user option always goes
  // after the caller's arguments.
  args.insert(args.end(), {"--user", user});
  return RunProgram(IssuesProgram(), args, scratch);
}

}  // namespace app_test
