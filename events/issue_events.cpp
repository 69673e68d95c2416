/*
 * Builds an issue's event object from the current record of an issue table and hands it to the
 * host's event-script runner. MakeIssueEventObject fills an IssueEventData on the stack and passes
 * its record to CreateEventIssue. ExecuteIssueEventScript passes the object with the trimmed
 * kxguid and id to ExecuteEventScript, and RaiseIssueEvent chains the two. PendingIssueDeletion
 * splits that chain: the object is made while the record still exists and runs only on Commit.
 */
#include "events/issue_events.h"

#include <memory>

#include "events/issue_event_data.h"
#include "store/codebase_rowset.h"
#include "xbase/codebase/codebase.h"

namespace events {
namespace {

// Strips spaces only, not tabs; an empty or all-blank text gives an empty view. For example, "  ab
// " starts at 2 and its last non-blank is 3, so the length is 3-2+1=2 and the result is "ab".
std::string_view Trim(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// A field the table lacks reads as an empty string instead of failing.
std::string TrimmedField(DATA4* issues, const char* name) {
  FIELD4* field = d4field(issues, name);
  return field ? std::string(Trim(f4str(field))) : std::string();
}

// A table standing past its last record has no issue to describe; a record
// being appended (record number 0) is one.
bool OnRecord(DATA4* issues) { return !d4eof(issues) || d4recno(issues) == 0; }

}  // namespace

bool MakeIssueEventObject(DATA4* issues, platform::Variant& result, ScriptingLibrary& library) {
  result.Clear();
  // These checks come before the library lookup, so a table past its last record costs no lookup.
  if (!issues || !OnRecord(issues)) return false;
  CreateEventIssueFn create = library.CreateEventIssue();
  if (!create) return false;

  // The data stays alive on this frame until create returns, which is as long as the record's text
  // pointers must stay valid.
  const IssueEventData data(issues);
  std::shared_ptr<platform::IDispatch> object;
  const int status = create(&data.Record(), &object);
  if (status < 0 || !object) return false;  // `object`, if any, is released here
  result = platform::Variant::Dispatch(std::move(object));
  return true;
}

bool MakeIssueEventObject(CodeBaseRowset::Rowset& issues, platform::Variant& result,
                          ScriptingLibrary& library) {
  result.Clear();
  DATA4* table = issues.TableAtCursor();  // the shared handle, on this rowset's record
  if (table == nullptr) return false;
  return MakeIssueEventObject(table, result, library);
}

bool ExecuteIssueEventScript(int code, std::string_view kxguid, std::string_view id,
                             const platform::Variant& eventObject, ScriptingLibrary& library) {
  if (eventObject.IsEmpty()) return false;
  ExecuteEventScriptFn execute = library.ExecuteEventScript();
  if (!execute) return false;
  const platform::Variant identifier = platform::Variant::Bstr(Trim(kxguid));
  const platform::Variant number = platform::Variant::Bstr(Trim(id));
  platform::Variant result;
  execute(code, 0, &identifier, &number, &eventObject, &result, 0);
  // The entry point's contract leaves clearing the runner's answer to the caller.
  result.Clear();
  return true;
}

bool RaiseIssueEvent(int code, DATA4* issues, std::string_view kxguid, std::string_view id,
                     ScriptingLibrary& library) {
  platform::Variant eventObject;
  if (!MakeIssueEventObject(issues, eventObject, library)) return false;
  return ExecuteIssueEventScript(code, kxguid, id, eventObject, library);
}

bool RaiseIssueEvent(int code, CodeBaseRowset::Rowset& issues, std::string_view kxguid,
                     std::string_view id, ScriptingLibrary& library) {
  platform::Variant eventObject;
  if (!MakeIssueEventObject(issues, eventObject, library)) return false;
  return ExecuteIssueEventScript(code, kxguid, id, eventObject, library);
}

bool PendingIssueDeletion::Prepare(DATA4* issues) {
  // Clearing first means a failed Prepare never leaves an earlier issue's event for Commit to
  // raise.
  Clear();
  if (!issues) return false;
  kxguid_ = TrimmedField(issues, "kxguid");
  id_ = TrimmedField(issues, "id");
  // kxguid and id are kept even when no object is made; Commit then calls no runner, because
  // ExecuteIssueEventScript stops on the empty object.
  return MakeIssueEventObject(issues, eventObject_, *library_);
}

bool PendingIssueDeletion::Commit() {
  const bool raised = ExecuteIssueEventScript(kIssueDeletedEvent, kxguid_, id_, eventObject_, *library_);
  // Cleared whether or not the runner was called, so a second Commit raises nothing.
  Clear();
  return raised;
}

void PendingIssueDeletion::Clear() {
  eventObject_.Clear();
  kxguid_.clear();
  id_.clear();
}

}  // namespace events
