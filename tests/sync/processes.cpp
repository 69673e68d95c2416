/*
 * Starts child processes with posix_spawn, sending their stdout and stderr to numbered files in a
 * scratch folder. Wait or Ended reaps the child once, and Wait then reads both files back into a
 * Finished.
 */
#include "tests/sync/processes.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>

extern char** environ;

namespace sync_test {
namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

Process::Process(const std::string& program, const std::vector<std::string>& args, const std::string& scratch,
                 const std::vector<std::string>& environment) {
  // The shared atomic counter gives every process distinct file names in one scratch folder, such
  // as process-0.out and then process-1.out.
  static std::atomic<int> counter{0};
  const std::string stem = scratch + "/process-" + std::to_string(counter.fetch_add(1));
  outPath_ = stem + ".out";
  errPath_ = stem + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The extra entries go before the inherited environment, and envp points into `env`, which lives
  // until the spawn is done.
  std::vector<std::string> env(environment);
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // If the spawn fails, pid_ is -1: Ended reports true, and Wait returns status -1 with the
  // outputs of files that may not exist.
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

Process::~Process() {
  if (pid_ > 0 && !waited_) Wait();
}

bool Process::Ended() {
  if (pid_ <= 0 || waited_) return true;
  // With WNOHANG, waitpid returns 0 while the child runs; once it is reaped, waited_ keeps a later
  // Wait from waiting again.
  if (waitpid(pid_, &wstatus_, WNOHANG) == pid_) waited_ = true;
  return waited_;
}

Finished Process::Wait() {
  Finished result;
  if (pid_ > 0 && !waited_) {
    pid_t r = 0;
    do {
      r = waitpid(pid_, &wstatus_, 0);
    } while (r < 0 && errno == EINTR);
    waited_ = true;
  }
  if (pid_ > 0) {
    // Status stays -1 unless the child exited normally.
    result.killed = WIFSIGNALED(wstatus_);
    if (WIFEXITED(wstatus_)) result.status = WEXITSTATUS(wstatus_);
  }
  result.out = ReadWhole(outPath_);
  result.err = ReadWhole(errPath_);
  return result;
}

Finished RunProcess(const std::string& program, const std::vector<std::string>& args, const std::string& scratch,
             const std::vector<std::string>& environment) {
  // Wait marks the process as waited for, so the temporary's destructor does not wait again.
  return Process(program, args, scratch, environment).Wait();
}

std::string IssuesProgram() { return std::string(PAPYREL_BINARY_DIR) + "/app/papyrel-issues"; }
std::string DbfProgram() { return std::string(PAPYREL_BINARY_DIR) + "/xbase/cli/papyrel-dbf"; }

}  // namespace sync_test
