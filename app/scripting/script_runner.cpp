#include "app/scripting/script_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace scripting {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A file descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

std::string ErrnoText(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The script's standard input: an unlinked in-memory file holding the whole
// text, so that a script that never reads it cannot block us, and one that
// exits early cannot raise SIGPIPE in the host.
int MakeInputFile(std::string_view input, std::string& reason) {
  const int fd = memfd_create("issue-event", MFD_CLOEXEC);
  if (fd < 0) {
    reason = ErrnoText("cannot make the script's input", errno);
    return -1;
  }
  if (!WriteAll(fd, input) || lseek(fd, 0, SEEK_SET) != 0) {
    reason = ErrnoText("cannot write the script's input", errno);
    close(fd);
    return -1;
  }
  return fd;
}

// Finds the script and checks that it may run; fills `run` when it may not.
bool ResolveScript(const fs::path& folder, const std::string& name, ScriptRun& run, fs::path& realFolder) {
  std::error_code ec;
  const fs::path candidate = folder / name;
  if (!fs::exists(fs::symlink_status(candidate, ec))) return false;  // kMissing
  realFolder = fs::canonical(folder, ec);
  if (ec) return false;
  const fs::path real = fs::canonical(candidate, ec);
  run.outcome = ScriptRun::Outcome::kRefused;
  run.path = candidate.string();
  if (ec) {
    run.reason = "the script's link leads nowhere";
    return false;
  }
  run.path = real.string();
  if (real.parent_path() != realFolder) {
    run.reason = "the script leads outside the scripts folder";
    return false;
  }
  if (!fs::is_regular_file(real, ec)) {
    run.reason = "the script is not a regular file";
    return false;
  }
  if (access(real.c_str(), X_OK) != 0) {
    run.reason = "the script is not executable";
    return false;
  }
  run.outcome = ScriptRun::Outcome::kMissing;  // decided once it has run
  return true;
}

pid_t Spawn(const ScriptRun& run, const fs::path& folder, int input, int output, std::string& reason) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

  // Its own process group, so that a time-out stops whatever it started too;
  // default signal handling and an empty mask whatever the host has set.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);

  std::string program = run.path;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = -1;
  const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    reason = ErrnoText("cannot start the script", error);
    return -1;
  }
  return pid;
}

int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

void KeepOutput(std::string& kept, const char* data, std::size_t size) {
  if (kept.size() < kScriptOutputLimit) kept.append(data, std::min(size, kScriptOutputLimit - kept.size()));
}

// Waits for the script to end, collecting its output, until the deadline;
// kills its process group when the deadline passes. Takes over `outputFd`.
void Wait(pid_t pid, int outputFd, Clock::time_point deadline, ScriptRun& run) {
  Fd pidFd(OpenPidFd(pid));
  Fd output(outputFd);
  char buffer[4096];
  int status = 0;
  bool exited = false;
  bool reaped = true;

  while (!exited) {
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (remaining.count() <= 0) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      run.outcome = ScriptRun::Outcome::kTimedOut;
      return;
    }
    std::vector<pollfd> fds;
    if (output.get() >= 0) fds.push_back({output.get(), POLLIN, 0});
    if (pidFd.get() >= 0) fds.push_back({pidFd.get(), POLLIN, 0});
    // Without a process descriptor the child's end is noticed by asking often.
    const long long wait = pidFd.get() >= 0 ? remaining.count() : std::min<long long>(remaining.count(), 10);
    const int ready = poll(fds.data(), fds.size(), static_cast<int>(std::min<long long>(wait, 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && output.get() >= 0 && fds[0].revents != 0) {
      const ssize_t n = read(output.get(), buffer, sizeof buffer);
      if (n > 0) {
        KeepOutput(run.output, buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        output.Reset();
      }
    }
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      exited = true;
    } else if (done < 0 && errno == ECHILD) {
      exited = true;  // reaped elsewhere (the host ignores SIGCHLD): status unknown
      reaped = false;
    }
  }
  if (!exited) {  // poll failed: do not leave the script behind
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    run.outcome = ScriptRun::Outcome::kFailed;
    run.reason = "waiting for the script failed";
    return;
  }
  // Collect what it wrote before it ended; a process it left running that
  // still holds the output open is not waited for.
  if (output.get() >= 0) {
    fcntl(output.get(), F_SETFL, fcntl(output.get(), F_GETFL) | O_NONBLOCK);
    for (int rounds = 0; rounds < 256; ++rounds) {
      const ssize_t n = read(output.get(), buffer, sizeof buffer);
      if (n <= 0) break;
      KeepOutput(run.output, buffer, static_cast<std::size_t>(n));
    }
  }
  if (!reaped) {
    run.outcome = ScriptRun::Outcome::kFailed;
    run.reason = "the script's exit status is not known";
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    run.outcome = ScriptRun::Outcome::kSucceeded;
  } else {
    run.outcome = ScriptRun::Outcome::kFailed;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
}

}  // namespace

ScriptRun RunEventScript(const fs::path& folder, const std::string& name, std::string_view input,
                         std::chrono::milliseconds limit) {
  ScriptRun run;
  fs::path realFolder;
  if (folder.empty() || !ResolveScript(folder, name, run, realFolder)) return run;

  const Clock::time_point deadline = Clock::now() + limit;
  Fd in(MakeInputFile(input, run.reason));
  int pipeFds[2];
  if (in.get() < 0 || pipe2(pipeFds, O_CLOEXEC) != 0) {
    if (run.reason.empty()) run.reason = ErrnoText("cannot make the script's output pipe", errno);
    run.outcome = ScriptRun::Outcome::kNotStarted;
    return run;
  }
  Fd readEnd(pipeFds[0]);
  Fd writeEnd(pipeFds[1]);
  const pid_t pid = Spawn(run, realFolder, in.get(), writeEnd.get(), run.reason);
  writeEnd.Reset();  // the script holds the only write end now
  in.Reset();
  if (pid < 0) {
    run.outcome = ScriptRun::Outcome::kNotStarted;
    return run;
  }
  Wait(pid, readEnd.Release(), deadline, run);
  return run;
}

}  // namespace scripting
