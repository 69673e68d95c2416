/*
 * Holds the single process-wide Recording pointer in a function-local atomic. Constructing a
 * Recording installs it and Record forwards each event to whatever is installed. Add and Events
 * share the recording's mutex because syncs arrive from several threads.
 */
#include "xbase/base/write_log.h"

#include <atomic>

namespace xbase::write_log {
namespace {

std::atomic<Recording*>& Installed() {
  static std::atomic<Recording*> recording{nullptr};
  return recording;
}

}  // namespace

Recording::Recording() { Installed().store(this); }

Recording::~Recording() {
  Recording* self = this;
  // Clears the pointer only while this is still the installed one, so a newer Recording stays
  // installed.
  Installed().compare_exchange_strong(self, nullptr);
}

void Recording::Add(Event event) {
  std::lock_guard<std::mutex> lock(mutex_);
  events_.push_back(std::move(event));
}

std::vector<Event> Recording::Events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

bool Active() { return Installed().load(std::memory_order_relaxed) != nullptr; }

void Record(Kind kind, std::string path, std::uint64_t offset, std::string bytes, std::string target) {
  if (Recording* r = Installed().load()) {
    r->Add(Event{kind, std::move(path), offset, std::move(bytes), std::move(target)});
  }
}

void Note(const std::string& text) { Record(Kind::Note, text); }

}  // namespace xbase::write_log
