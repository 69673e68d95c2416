#pragma once
// Raising the issue events: the event object of an issue made by the host's
// scripting library from the issue event record, and its hand-over to the
// host's event-script runner with the issue's identifier and number.
//
// Every call here is silent about failure: a missing scripting library, a
// missing entry point or a failing CreateEventIssue means no event, and the
// save or deletion that raised it goes on as if nothing happened. Each call
// takes the scripting library to use; the module's own one by default.

#include <string>
#include <string_view>

#include "events/issue_event_record.h"
#include "events/scripting_library.h"
#include "platform/variant.h"

struct DATA4;
namespace CodeBaseRowset { class Rowset; }

namespace events {

// Clears `result`; then, with a table standing on a record (or appending
// one) and the library's CreateEventIssue, fills the issue event record from
// that record and has the library make the event object. On success `result`
// holds it as VT_DISPATCH and the answer is true; otherwise any object
// returned is dropped and `result` stays empty.
bool MakeIssueEventObject(DATA4* issues, platform::Variant& result,
                          ScriptingLibrary& library = ScriptingLibrary::Module());
// The same for the current record of a rowset over the issue table.
bool MakeIssueEventObject(CodeBaseRowset::Rowset& issues, platform::Variant& result,
                          ScriptingLibrary& library = ScriptingLibrary::Module());

// Calls the runner: ExecuteEventScript(code, 0, kxguid, id, eventObject,
// result, 0), the identifier and number as text VARIANTs (trimmed), the result
// an empty VARIANT that is cleared afterwards. Nothing happens without an
// event object or without the entry point. True when the runner was called.
bool ExecuteIssueEventScript(int code, std::string_view kxguid, std::string_view id,
                             const platform::Variant& eventObject,
                             ScriptingLibrary& library = ScriptingLibrary::Module());

// What a save does after writing an issue: makes the event object from the
// current record and, when one was made, runs event `code`
// (kIssueCreatedEvent or kIssueChangedEvent). True when the runner was called.
bool RaiseIssueEvent(int code, DATA4* issues, std::string_view kxguid, std::string_view id,
                     ScriptingLibrary& library = ScriptingLibrary::Module());
bool RaiseIssueEvent(int code, CodeBaseRowset::Rowset& issues, std::string_view kxguid,
                     std::string_view id, ScriptingLibrary& library = ScriptingLibrary::Module());

// The "deleted" event of one issue, held from just before its record is
// deleted until the deletion's transaction ends: the grid callback keeps one.
class PendingIssueDeletion {
 public:
  explicit PendingIssueDeletion(ScriptingLibrary& library = ScriptingLibrary::Module())
      : library_(&library) {}

  // Before the record is deleted: forgets any earlier issue, then keeps the
  // current record's trimmed `kxguid` and `id` and its event object (none
  // when the library is not there). True when an event object was made.
  bool Prepare(DATA4* issues);
  // The transaction committed: raises kIssueDeletedEvent when an event object
  // is held, then forgets the issue. True when the runner was called.
  bool Commit();
  // The transaction was abandoned: forgets the issue; no event.
  void Abort() { Clear(); }
  void Clear();

  bool HasEvent() const { return !eventObject_.IsEmpty(); }
  const std::string& Identifier() const { return kxguid_; }
  const std::string& Number() const { return id_; }

 private:
  ScriptingLibrary* library_;
  platform::Variant eventObject_;
  std::string kxguid_;
  std::string id_;
};

}  // namespace events
