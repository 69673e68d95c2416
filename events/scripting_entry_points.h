#pragma once
// The host's scripting library as the module calls it: its file name and the
// two entry points it exports with C linkage. The module never links against
// the library; it looks the entry points up in the copy the host has already
// loaded (ScriptingLibrary), and the host's library is built against these
// declarations.

#include <memory>

#include "events/issue_event_record.h"
#include "platform/variant.h"

namespace events {

// The library's file name, as the host loads it.
inline constexpr const char* kScriptingLibraryName = "libx64kx42.so";

inline constexpr const char* kCreateEventIssueName = "CreateEventIssue";
inline constexpr const char* kExecuteEventScriptName = "ExecuteEventScript";

// CreateEventIssue(record, object): builds an automation object describing the
// issue of `record` and stores it in `*object`. Returns 0 or more on success,
// a negative status on failure (then `*object` may or may not be set; the
// caller drops it). The record's texts are only valid during the call.
using CreateEventIssueFn = int (*)(const IssueEventRecord* record,
                                   std::shared_ptr<platform::IDispatch>* object);

// ExecuteEventScript(code, 0, identifier, number, eventObject, result, 0):
// runs the host's handling of event `code` for the issue whose `kxguid` and
// `id` are the texts in `identifier` and `number`, described by `eventObject`
// (a VT_DISPATCH from CreateEventIssue). `result` receives the runner's answer
// (the caller clears it). Returns 0 or more on success, negative on failure.
using ExecuteEventScriptFn = int (*)(int code, int reserved1, const platform::Variant* identifier,
                                     const platform::Variant* number,
                                     const platform::Variant* eventObject, platform::Variant* result,
                                     int reserved2);

}  // namespace events
