#pragma once
// The host's scripting library, found only when the host has already loaded
// it: the module never loads it itself, so without it no event is raised and
// nothing else changes.

#include <mutex>
#include <string>

#include "events/scripting_entry_points.h"

namespace events {

class ScriptingLibrary {
 public:
  // A lookup of the library with this file name (or path) among the
  // libraries already loaded in the process. Nothing is looked up yet.
  explicit ScriptingLibrary(std::string fileName);
  ~ScriptingLibrary();
  ScriptingLibrary(const ScriptingLibrary&) = delete;
  ScriptingLibrary& operator=(const ScriptingLibrary&) = delete;

  // The entry points, looked up on first need; null while the library or the
  // entry point is missing (the next call looks again). An entry point once
  // found is kept for the life of this object, and the library stays loaded
  // that long.
  CreateEventIssueFn CreateEventIssue();
  ExecuteEventScriptFn ExecuteEventScript();

  // How many times the loaded libraries were searched: stops growing once
  // both entry points are found.
  int Lookups() const;

  // The module's own lookup, of kScriptingLibraryName.
  static ScriptingLibrary& Module();

 private:
  void Resolve();

  mutable std::mutex mutex_;
  const std::string fileName_;
  void* handle_ = nullptr;
  CreateEventIssueFn create_ = nullptr;
  ExecuteEventScriptFn execute_ = nullptr;
  int lookups_ = 0;
};

}  // namespace events
