#include "platform/clock.h"

#include <chrono>
#include <optional>

#include "platform/date_time.h"

namespace platform {
namespace {

// The test override, when one is in place. One per process by design: the
// whole system reads "now" from here.
std::optional<double>& Override() {
  static std::optional<double> value;
  return value;
}

}  // namespace

double NowUtc() {
  if (Override()) return *Override();
  using namespace std::chrono;
  const auto secs = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  return OleFromUnix(secs);
}

double NowLocal() { return ToLocalTime(NowUtc()); }

ScopedClock::ScopedClock(double utcOle) {
  if (Override()) {
    hadPrevious_ = true;
    previous_ = *Override();
  }
  Override() = utcOle;
}

ScopedClock::~ScopedClock() {
  if (hadPrevious_)
    Override() = previous_;
  else
    Override().reset();
}

}  // namespace platform
