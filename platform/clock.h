#pragma once
// The one clock the system reads the current time from. Tests fix it with a
// ScopedClock so that anything stamped with "now" is predictable.

namespace platform {

// The current time as an OLE day count, local (process time zone) and GMT.
// Whole seconds.
double NowLocal();
double NowUtc();

// While alive, NowUtc() returns `utcOle` (and NowLocal() its local time).
// Overrides nest: the innermost one wins, and destroying it restores the one
// before. Meant for tests; not thread-safe against concurrent readers.
class ScopedClock {
 public:
  explicit ScopedClock(double utcOle);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  bool hadPrevious_ = false;
  double previous_ = 0;
};

}  // namespace platform
