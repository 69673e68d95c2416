// Local time <-> GMT by the process's time zone (TZ), through the C library's
// zone rules so that each instant gets the offset in force at that instant.
#include <ctime>
#include <initializer_list>

#include "platform/date_time.h"
#include "platform/ole_calendar.h"

namespace platform {
namespace {

constexpr std::int64_t kOleToUnix = calendar::kUnixEpochOleDays * calendar::kSecondsPerDay;

// Seconds east of GMT in force at the Unix time `t`.
long OffsetAt(std::int64_t t) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  if (!localtime_r(&tt, &tm)) return 0;
  return tm.tm_gmtoff;
}

}  // namespace

double ToLocalTime(double gmtOle) {
  if (!(gmtOle > 0)) return gmtOle;
  auto secs = calendar::SecondsFromOle(gmtOle);
  if (!secs) return gmtOle;
  tzset();  // pick up a TZ changed since the last call
  const std::int64_t t = *secs - kOleToUnix;
  return calendar::OleFromSeconds(*secs + OffsetAt(t));
}

double ToGlobalTime(double localOle) {
  if (!(localOle > 0)) return localOle;
  auto secs = calendar::SecondsFromOle(localOle);
  if (!secs) return localOle;
  tzset();
  // The local wall time read as if it were GMT; the true instant is within a
  // day of it. Each offset in force around it is tried; an offset fits when
  // it is the one in force at the instant it gives.
  const std::int64_t wall = *secs - kOleToUnix;
  bool found = false;
  std::int64_t best = 0;
  long smallest = 0;
  bool haveSmallest = false;
  for (std::int64_t probe : {-86400, -43200, 0, 43200, 86400}) {
    const long off = OffsetAt(wall + probe);
    if (!haveSmallest || off < smallest) smallest = off, haveSmallest = true;
    const std::int64_t t = wall - off;
    if (OffsetAt(t) == off && (!found || t < best)) {
      best = t;  // the earlier instant when a wall time occurs twice
      found = true;
    }
  }
  // A wall time skipped by a change to a larger offset is read with the
  // offset in force before the change.
  if (!found) best = wall - smallest;
  return calendar::OleFromSeconds(best + kOleToUnix);
}

}  // namespace platform
