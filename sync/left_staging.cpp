/*
 * Removes staging folders left beside a table by processes that have ended: a folder counts only
 * when its name is the prefix, a positive process id and a dash, and no process with that id still
 * exists.
 */
#include "sync/left_staging.h"

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace task_sync {
namespace {

constexpr const char kPrefix[] = ".papyrel-staging-";

// The process id in a staging folder's name; 0 when the name is not one.
long ProcessOf(const std::string& name) {
  if (name.rfind(kPrefix, 0) != 0) return 0;
  // sizeof counts the terminating NUL, so subtracting one lands on the first digit.
  const char* digits = name.c_str() + sizeof(kPrefix) - 1;
  char* end = nullptr;
  const long pid = std::strtol(digits, &end, 10);
  return end != digits && *end == '-' && pid > 0 ? pid : 0;
}

// Signal 0 only probes; EPERM means the process exists under another user.
bool Runs(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

}  // namespace

int RemoveLeftStaging(const std::string& tablePath) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path folder = fs::path(tablePath).parent_path();
  // A bare table name has no parent, so its own folder is searched.
  if (folder.empty()) folder = ".";
  int removed = 0;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const long pid = ProcessOf(it->path().filename().string());
    if (pid == 0 || !it->is_directory(error) || Runs(pid)) continue;
    std::error_code ignored;
    // Counted only when something was removed without error.
    if (fs::remove_all(it->path(), ignored) > 0 && !ignored) ++removed;
  }
  return removed;
}

}  // namespace task_sync
