#include "sync/copy_notifications.h"

#include <mutex>
#include <unordered_map>

namespace {

struct Callbacks {
  HostNotification first;
  HostNotification second;
};

// One entry per database environment the host has registered.
struct Registry {
  std::mutex lock;
  std::unordered_map<const CODE4*, Callbacks> entries;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void RegisterHostNotifications(CODE4* environment, HostNotification first, HostNotification second) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  registry.entries[environment] = Callbacks{std::move(first), std::move(second)};
}

void UnregisterHostNotifications(CODE4* environment) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  registry.entries.erase(environment);
}

bool NotifyHost(CODE4* environment, int code, long parameter) {
  Callbacks callbacks;
  {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto found = registry.entries.find(environment);
    if (found == registry.entries.end()) return false;
    callbacks = found->second;  // called outside the lock: a callback may register again
  }
  if (callbacks.first) callbacks.first(code, parameter);
  if (callbacks.second) callbacks.second(code, parameter);
  return true;
}
