#pragma once
// The host keeps two notification callbacks with each database environment
// it hands to the module. A copy that changed views calls both, each with the
// code 65 and 0, so that every Issues window of that client file reloads its
// tabs. The host registers them when it opens a client file and removes them
// before it closes the environment.
//
// The registry is process-wide and keyed by the environment's address; it
// is guarded by a lock so that registering from another thread is safe, and
// callbacks run without the lock held (a callback may re-register).

#include <functional>
#include <utility>

struct CODE4;

// Called with (code, parameter).
using HostNotification = std::function<void(int code, long parameter)>;

// The code with which views changes are announced.
inline constexpr int kViewsChangedNotification = 65;

// Registers (or replaces) the two callbacks of `environment`. Either may be empty.
void RegisterHostNotifications(CODE4* environment, HostNotification first, HostNotification second);
// Removes the callbacks of `environment`; nothing when none are registered.
void UnregisterHostNotifications(CODE4* environment);
// Calls the registered callbacks of `environment`, first then second, with
// (code, parameter). Returns false when none are registered.
bool NotifyHost(CODE4* environment, int code, long parameter);

// Registers the callbacks for the life of the object.
class ScopedHostNotifications {
 public:
  ScopedHostNotifications(CODE4* environment, HostNotification first, HostNotification second)
      : environment_(environment) {
    RegisterHostNotifications(environment, std::move(first), std::move(second));
  }
  ~ScopedHostNotifications() { UnregisterHostNotifications(environment_); }
  ScopedHostNotifications(const ScopedHostNotifications&) = delete;
  ScopedHostNotifications& operator=(const ScopedHostNotifications&) = delete;

 private:
  CODE4* environment_;
};
