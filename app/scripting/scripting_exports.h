#pragma once
// What the stand-in host's scripting library exports, with C linkage, besides
// the two entry points the module calls (events/scripting_entry_points.h):
// the host tells it which client file is open and how long a script may run.

#include "events/scripting_entry_points.h"

#define PAPYREL_SCRIPTING_EXPORT extern "C" __attribute__((visibility("default")))

// The client file whose events are logged and whose scripts run: its base
// path (folder plus file name without extension). The log is
// `<basePath>events.jsonl`; the scripts are in the folder `scripts` beside the
// client file. Null or empty: no client file (events are then neither logged
// nor run).
PAPYREL_SCRIPTING_EXPORT void ScriptingSetClientFile(const char* basePath);

// How long a script may run before its process group is killed, in
// milliseconds; a value of 0 or less restores the default of 10 seconds.
PAPYREL_SCRIPTING_EXPORT void ScriptingSetTimeLimit(int milliseconds);

PAPYREL_SCRIPTING_EXPORT int CreateEventIssue(const events::IssueEventRecord* record,
                                              std::shared_ptr<platform::IDispatch>* object);

PAPYREL_SCRIPTING_EXPORT int ExecuteEventScript(int code, int reserved1, const platform::Variant* identifier,
                                                const platform::Variant* number,
                                                const platform::Variant* eventObject,
                                                platform::Variant* result, int reserved2);

// The names and types the host looks the two settings up by.
inline constexpr const char* kScriptingSetClientFileName = "ScriptingSetClientFile";
inline constexpr const char* kScriptingSetTimeLimitName = "ScriptingSetTimeLimit";
using ScriptingSetClientFileFn = void (*)(const char*);
using ScriptingSetTimeLimitFn = void (*)(int);
