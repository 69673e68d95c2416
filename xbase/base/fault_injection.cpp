#include "xbase/base/fault_injection.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace xbase::fault {
namespace {

struct KillPoint {
  long at = 0;  // 0: never
  long steps = 0;
};

KillPoint& Point() {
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

}  // namespace

void Step() {
  KillPoint& point = Point();
  if (point.at == 0) return;
  if (++point.steps == point.at) ::kill(::getpid(), SIGKILL);
}

}  // namespace xbase::fault
