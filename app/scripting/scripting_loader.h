#pragma once
// How the stand-in host loads its scripting library at start: into the whole
// process (RTLD_NOW | RTLD_GLOBAL), so that the module, which only looks for
// an already loaded copy, finds it. The library stays loaded for the life of
// the process.

#include <optional>
#include <string>

#include "app/scripting/scripting_exports.h"

namespace app {

class LoadedScripting {
 public:
  // Loads the library at `path` (empty: the one this build made) and gives
  // it the scripts' time limit from the profile (see ScriptTimeLimitSetting).
  // nullopt, with `error` saying why, when it cannot be loaded or lacks one
  // of its exports.
  static std::optional<LoadedScripting> Load(const std::string& path, std::string& error);

  // Tells the library which client file is open (base path: folder plus file
  // name without extension); empty for none.
  void SetClientFile(const std::string& basePath) const;
  void SetTimeLimit(int milliseconds) const;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  ScriptingSetClientFileFn setClientFile_ = nullptr;
  ScriptingSetTimeLimitFn setTimeLimit_ = nullptr;
};

// The scripting library this build made.
std::string BuiltScriptingLibraryPath();

// The scripts' time limit in milliseconds: the profile's "ScriptTimeLimit"
// (whole seconds, section "Settings\Events"), 10 seconds when unset or not
// positive.
int ScriptTimeLimitSetting();

}  // namespace app
