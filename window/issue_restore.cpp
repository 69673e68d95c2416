/*
 * Lists, finds and recalls deleted issue records of an xbase issue table. Each public function
 * wraps its work in a KeptPosition, which puts the caller's record and tag back when the function
 * returns. Listing and restoring both check Blocked and MayRestore. Restoring also holds the
 * append lock and refuses when a live issue now holds the record's number. It then commits the
 * recall together with a history entry and raises the restored event.
 */
#include "window/issue_restore.h"

#include "edit/edit_rights.h"
#include "edit/task_field_rules.h"
#include "events/issue_events.h"
#include "history/history_table.h"
#include "host/main_frame.h"
#include "store/append_lock.h"
#include "store/issue_record.h"
#include "store/reference_number.h"
#include "xbase/codebase/codebase.h"
#include "xbase/codebase/commit_group.h"

namespace issue_restore {
namespace {

// True only when a host frame exists and it blocks customising; without a host frame nothing
// counts as blocked.
bool Blocked() {
  host::CProcessDockFrame* frame = host::GetHostFrame();
  return frame && frame->IsCustomizeBlocked();
}

// Reads the creator and assignee of the current record, so the table must already be positioned on
// the issue.
bool MayRestore(DATA4* issues) {
  return VerifySecurity(kSecureCreation, GetIssueFieldText(issues, "createdby"),
                        GetIssueFieldText(issues, "assignedto"));
}

// Keeps the table's position (and tag) across a walk or a change.
class KeptPosition {
 public:
  explicit KeptPosition(DATA4* issues) : issues_(issues), saved_(d4save_state(issues)) {}
  ~KeptPosition() { d4restore_state(issues_, saved_); }
  // Copying is deleted so that the saved state is restored exactly once, by the one destructor.
  KeptPosition(const KeptPosition&) = delete;
  KeptPosition& operator=(const KeptPosition&) = delete;

 private:
  DATA4* issues_;
  decltype(d4save_state(nullptr)) saved_;
};

}  // namespace

std::vector<DeletedIssue> ListDeletedIssues(DATA4* issues) {
  std::vector<DeletedIssue> found;
  if (!issues || Blocked()) return found;
  KeptPosition kept(issues);
  xbase::ReadBatch read(issues);
  const long count = d4reccount(issues);
  // Goes by record number rather than through a tag, so the list comes out in physical order.
  // Records that cannot be reached, that are live, or that fail the right check are skipped.
  for (long record = 1; record <= count; ++record) {
    if (d4go(issues, record) != r4success || !d4deleted(issues) || !MayRestore(issues)) continue;
    found.push_back({record, GetIssueFieldText(issues, "id"), GetIssueFieldText(issues, "subject"),
                     GetIssueFieldText(issues, "kxguid")});
  }
  return found;
}

long FindDeletedIssue(DATA4* issues, const std::string& number) {
  if (!issues) return 0;
  const std::string wanted = NormaliseReferenceNumber(number);
  // A number that normalises to empty returns 0 before any walk, so a blank query never matches
  // records with blank ids.
  if (wanted.empty()) return 0;
  KeptPosition kept(issues);
  xbase::ReadBatch read(issues);
  // Walks backwards from the last record, so the first match found is the last deleted record with
  // that number.
  for (long record = d4reccount(issues); record > 0; --record)
    if (d4go(issues, record) == r4success && d4deleted(issues) &&
        NormaliseReferenceNumber(GetIssueFieldText(issues, "id")) == wanted)
      return record;
  return 0;
}

std::string RestoreDeletedIssue(DATA4* issues, long record) {
  if (!issues) return "no issue table";
  if (Blocked()) return "changes to issues are blocked";
  KeptPosition kept(issues);
  std::string number, kxguid;
  history::IssueSnapshot before;
  std::string outcome;
  try {
    // No other process appends or takes the number while it is checked
    // and the record recalled.
    AppendLock lock(issues);
    // The bounds are checked before d4go, so 0, negative numbers and numbers past the end all give
    // "no such issue".
    if (record <= 0 || record > d4reccount(issues) || d4go(issues, record) != r4success)
      return "no such issue";
    if (!d4deleted(issues)) return "the issue is not deleted";
    if (!MayRestore(issues)) return "you may not restore an issue that you could not delete";
    number = GetIssueFieldText(issues, "id");
    kxguid = GetIssueFieldText(issues, "kxguid");
    // An empty number skips the uniqueness check. The check searches the table, so the record is
    // selected again before it is recalled.
    if (!number.empty() && ReferenceNumberExists(issues, number))
      return "another issue holds the number " + number + " now";
    if (d4go(issues, record) != r4success) return "no such issue";
    // The recall and its history entry are committed together: after a
    // kill or a power cut both are there or neither.
    xbase::CommitGroup group(issues);
    d4recall(issues);
    // The snapshot is taken after the recall, so the history holds the restored record's fields.
    before = history::IssueSnapshot(issues);
    history::Entry entry;
    entry.at = history::NowUtcText();
    entry.user = grid_rules::CurrentUserLower();
    entry.kxguid = kxguid;
    entry.number = number;
    entry.action = history::kActionRestore;
    std::vector<history::Entry> entries;
    entries.push_back(std::move(entry));
    // A history failure is only remembered here, so the recall still commits; it becomes the
    // "restored, but" outcome only when the flush and the commit succeed.
    const std::string failed = history::AppendEntries(issues, std::move(entries), {before.Fields()});
    if (d4flush(issues) < 0 || group.Finish() < 0) {
      CODE4* code = d4code(issues);
      const std::string why = code ? code->errorText : std::string();
      // What the engine holds of the record goes back to what the file has.
      if (d4go(issues, record) == r4success && !d4deleted(issues)) {
        d4delete(issues);
        d4flush(issues);
      }
      return "the record could not be written: " + why;
    }
    if (!failed.empty()) outcome = "restored, but its history was not written: " + failed;
  } catch (const CDBException& e) {
    // Any CDBException, including one thrown while taking the lock, returns its text, and no event
    // is raised.
    return e.what();
  }
  // Leaves the record current while the event runs; KeptPosition's destructor then puts back the
  // caller's position.
  d4go(issues, record);
  events::RaiseIssueEvent(events::kIssueRestoredEvent, issues, kxguid, number);
  return outcome;
}

}  // namespace issue_restore
