#pragma once
// Real papyrel-issues and papyrel-dbf processes for the tests of several
// users at once: started without a shell, several at a time, each with its
// own output files and optionally extra environment variables.

#include <sys/types.h>

#include <string>
#include <vector>

namespace sync_test {

struct Finished {
  bool killed = false;  // ended by a signal
  int status = -1;      // exit status when not killed
  std::string out;
  std::string err;
};

class Process {
 public:
  // Starts `program` with `args`; `scratch` is a folder for its output files;
  // `environment` holds extra NAME=VALUE entries.
  Process(const std::string& program, const std::vector<std::string>& args, const std::string& scratch,
          const std::vector<std::string>& environment = {});
  // Waits for a process not yet waited for.
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Whether it has ended (without waiting).
  bool Ended();
  // Waits for it to end.
  Finished Wait();

 private:
  pid_t pid_ = -1;
  std::string outPath_, errPath_;
  bool waited_ = false;
  int wstatus_ = 0;
};

// Starts and waits for one process.
Finished RunProcess(const std::string& program, const std::vector<std::string>& args, const std::string& scratch,
             const std::vector<std::string>& environment = {});

std::string IssuesProgram();
std::string DbfProgram();

}  // namespace sync_test
