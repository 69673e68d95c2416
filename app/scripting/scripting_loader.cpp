#include "app/scripting/scripting_loader.h"

#include <dlfcn.h>

#include "platform/profile.h"

namespace app {

std::string BuiltScriptingLibraryPath() { return PAPYREL_SCRIPTING_LIBRARY; }

int ScriptTimeLimitSetting() {
  constexpr int kDefaultSeconds = 10;
  constexpr int kMostSeconds = 24 * 60 * 60;
  const int seconds = platform::GetProfileInt("Settings\\Events", "ScriptTimeLimit", kDefaultSeconds);
  return (seconds > 0 && seconds <= kMostSeconds ? seconds : kDefaultSeconds) * 1000;
}

std::optional<LoadedScripting> LoadedScripting::Load(const std::string& path, std::string& error) {
  LoadedScripting loaded;
  loaded.path_ = path.empty() ? BuiltScriptingLibraryPath() : path;
  // Never closed: the module keeps the entry points it finds in it.
  void* handle = dlopen(loaded.path_.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!handle) {
    const char* why = dlerror();
    error = "cannot load the scripting library " + loaded.path_ + ": " + (why ? why : "unknown error");
    return std::nullopt;
  }
  loaded.setClientFile_ = reinterpret_cast<ScriptingSetClientFileFn>(dlsym(handle, kScriptingSetClientFileName));
  loaded.setTimeLimit_ = reinterpret_cast<ScriptingSetTimeLimitFn>(dlsym(handle, kScriptingSetTimeLimitName));
  if (!loaded.setClientFile_ || !loaded.setTimeLimit_ || !dlsym(handle, events::kCreateEventIssueName) ||
      !dlsym(handle, events::kExecuteEventScriptName)) {
    error = "the scripting library " + loaded.path_ + " lacks one of its entry points";
    return std::nullopt;
  }
  loaded.SetTimeLimit(ScriptTimeLimitSetting());
  return loaded;
}

void LoadedScripting::SetClientFile(const std::string& basePath) const { setClientFile_(basePath.c_str()); }

void LoadedScripting::SetTimeLimit(int milliseconds) const { setTimeLimit_(milliseconds); }

}  // namespace app
