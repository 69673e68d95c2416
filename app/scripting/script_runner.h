#pragma once
// Runs one event script of a client file: an executable with a fixed name in
// the client file's scripts folder, started without a shell, fed the event's
// JSON text on standard input, and stopped when it runs over its time limit.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace scripting {

// How much of a script's standard output and error is kept for the log.
inline constexpr std::size_t kScriptOutputLimit = 4096;

struct ScriptRun {
  enum class Outcome {
    kMissing,     // no script of that name (or no scripts folder): nothing ran
    kRefused,     // a script is there but may not run (see `reason`)
    kNotStarted,  // starting it failed (see `reason`)
    kSucceeded,   // it ran and exited with status 0
    kFailed,      // it exited with another status or was killed by a signal
    kTimedOut,    // it ran over the time limit; its process group was killed
  };
  Outcome outcome = Outcome::kMissing;
  std::string path;     // the script's resolved path, once found
  std::string reason;   // why it was refused or could not start
  int exitStatus = -1;  // kFailed: the exit status, -1 when a signal ended it
  int signal = 0;       // kFailed: the signal that ended it, else 0
  std::string output;   // the first kScriptOutputLimit bytes of its output and errors
};

// Runs `folder`/`name` when it is there. The script must resolve (through
// links) to an executable regular file directly inside `folder`; anything
// else is refused. It runs in `folder` as the leader of a new process group,
// with `input` on its standard input and its output and errors collected;
// after `limit` the whole group is killed. `name` is one of the system's own
// script names, never a text taken from data.
ScriptRun RunEventScript(const std::filesystem::path& folder, const std::string& name,
                         std::string_view input, std::chrono::milliseconds limit);

}  // namespace scripting
