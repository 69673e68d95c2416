/*
 * Reads two environment variables once each, on first use, into function-local statics: Step
 * counts calls and kills the process at the given count, and SyncRefused matches a path against
 * the named file.
 */
#include "xbase/base/fault_injection.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace xbase::fault {
namespace {

struct KillPoint {
  long at = 0;  // 0: never
  long steps = 0;
};

KillPoint& Point() {
  // Text that is not wholly a positive decimal number, such as "5x" or "0", leaves `at` at 0.
  static KillPoint point = [] {
    KillPoint p;
    if (const char* text = std::getenv("PAPYREL_KILL_AT_STEP")) {
      char* end = nullptr;
      const long n = std::strtol(text, &end, 10);
      if (end != text && *end == '\0' && n > 0) p.at = n;
    }
    return p;
  }();
  return point;
}

// The file named by PAPYREL_FAIL_SYNC_OF, as its path or as a bare name.
const std::optional<std::filesystem::path>& RefusedFile() {
  static const std::optional<std::filesystem::path> file = []() -> std::optional<std::filesystem::path> {
    const char* text = std::getenv("PAPYREL_FAIL_SYNC_OF");
    if (text == nullptr || *text == '\0') return std::nullopt;
    return std::filesystem::path(text).lexically_normal();
  }();
  return file;
}

}  // namespace

bool SyncRefused(const std::string& path) {
  const std::optional<std::filesystem::path>& refused = RefusedFile();
  if (!refused) return false;
  const std::filesystem::path file = std::filesystem::path(path).lexically_normal();
  // A bare name matches that name in any folder: "t.dbf" matches "/a/t.dbf".
  if (!refused->has_parent_path()) return file.filename() == *refused;
  std::error_code ec;
  // When either file is missing, ec is set and equivalent gives false, so only the lexical match
  // counts.
  return file == *refused || std::filesystem::equivalent(file, *refused, ec);
}

void Step() {
  KillPoint& point = Point();
  if (point.at == 0) return;
  // With at = 3, the third call kills before its caller's step runs.
  if (++point.steps == point.at) ::kill(::getpid(), SIGKILL);
}

}  // namespace xbase::fault
