/*
 * Finds the host's scripting library among the libraries already loaded and looks up its two entry
 * points under a mutex, trying again on each call until both are found.
 */
#include "events/scripting_library.h"

#include <dlfcn.h>

#include <utility>

namespace events {

ScriptingLibrary::ScriptingLibrary(std::string fileName) : fileName_(std::move(fileName)) {}

ScriptingLibrary::~ScriptingLibrary() {
  if (handle_) dlclose(handle_);
}

void ScriptingLibrary::Resolve() {
  // Once both are found, no further search happens, so Lookups stops counting.
  if (create_ && execute_) return;
  ++lookups_;
  if (!handle_) {
    // RTLD_NOLOAD: only a library the host has loaded already counts.
    handle_ = dlopen(fileName_.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle_) return;
  }
  // Each entry point is sought only while it is still null, so one already found is not looked up
  // again.
  if (!create_) create_ = reinterpret_cast<CreateEventIssueFn>(dlsym(handle_, kCreateEventIssueName));
  if (!execute_) execute_ = reinterpret_cast<ExecuteEventScriptFn>(dlsym(handle_, kExecuteEventScriptName));
}

CreateEventIssueFn ScriptingLibrary::CreateEventIssue() {
  std::lock_guard lock(mutex_);
  Resolve();
  return create_;
}

ExecuteEventScriptFn ScriptingLibrary::ExecuteEventScript() {
  std::lock_guard lock(mutex_);
  Resolve();
  return execute_;
}

int ScriptingLibrary::Lookups() const {
  std::lock_guard lock(mutex_);
  return lookups_;
}

ScriptingLibrary& ScriptingLibrary::Module() {
  static ScriptingLibrary library(kScriptingLibraryName);
  return library;
}

}  // namespace events
