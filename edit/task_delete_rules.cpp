/*
 * Decides, row by row, whether an issue grid may delete the table's current record, trying five
 * checks in a fixed order: a host block, no current record, the rights test on the creation part,
 * an open-editor question and a final confirmation. BatchState carries the answers of a multi-row
 * delete from one row to the next. CannotDeleteIssue passes the same state through three loose
 * references, and VerdictText turns each verdict into a short text for listings.
 */
#include "edit/task_delete_rules.h"

#include <string>

#include "edit/edit_rights.h"
#include "edit/open_editors.h"
#include "host/host_services.h"
#include "host/main_frame.h"
#include "store/issue_record.h"
#include "xbase/codebase/codebase.h"

namespace delete_rules {
namespace {

constexpr unsigned kQuestion = host::MB_YESNO | host::MB_ICONQUESTION | host::MB_DEFBUTTON2;  // 292
constexpr unsigned kWarning = host::MB_OK | host::MB_ICONEXCLAMATION;                         // 48

// Every question is a yes/no box with the second button as its default, so pressing Enter answers
// no.
int Ask(std::string_view question) {
  return host::KXMessageBox(std::string(question), kQuestion, std::string(kCaption));
}

// Asks once per batch: the kept answer, or the question's answer kept.
int AskOnce(std::string_view question, int& kept) {
  // The value -1 means the question has not been asked yet. The first row asks it, and every later
  // row in the batch gets the same answer back without a box, so one IDYES deletes all open rows.
  if (kept == -1) kept = Ask(question);
  return kept;
}

}  // namespace

Verdict DecideIssueDeletion(DATA4* table, bool multiple, BatchState& state, OpenIssueEditors* editors, bool confirm) {
  host::CProcessDockFrame* frame = host::GetHostFrame();
  // The host block is checked before anything else, so a blocked host refuses even a table that
  // has no current record.
  if (frame && frame->IsCustomizeBlocked()) return Verdict::Blocked;
  if (!table || d4recno(table) == 0) return Verdict::Delete;

  const std::string creator = GetIssueFieldText(table, "createdby");
  const std::string assignee = GetIssueFieldText(table, "assignedto");
  if (!VerifySecurity(kSecureCreation, creator, assignee)) {
    // A single delete always warns. In a multi-row delete only the first refused row warns,
    // because mayWarn is then cleared for the rest of the batch.
    if (!multiple || state.mayWarn)
      host::KXMessageBox(std::string(kNotCreator), kWarning, std::string(kCaption));
    if (multiple) state.mayWarn = false;
    return Verdict::NoRight;
  }

  const std::string kxguid = GetIssueFieldText(table, "kxguid");
  // When the user says yes, the issue's editors are closed and the row is deleted without also
  // asking the delete confirmation.
  if (!kxguid.empty() && editors && editors->IsTaskOpen(kxguid)) {
    const int answer = multiple ? AskOnce(kSomeOpen, state.openAnswer) : Ask(kThisOpen);
    if (answer != host::IDYES) return Verdict::OpenInEditor;
    editors->CloseTask(kxguid);
    return Verdict::Delete;
  }

  if (!confirm) return Verdict::Delete;
  const int answer = multiple ? AskOnce(kConfirmSelected, state.deleteAnswer)
                               : Ask(std::string(kConfirmOne) + "\n\nIssue " + GetIssueFieldText(table, "id") + ": " +
                                     GetIssueFieldText(table, "subject"));  // names the issue the cursor is on
  return answer == host::IDYES ? Verdict::Delete : Verdict::NotConfirmed;
}

std::string_view VerdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::Delete: return "";
    case Verdict::Blocked: return "deleting issues is blocked";
    case Verdict::NoRight: return kNotCreator;
    case Verdict::OpenInEditor: return "open for editing";
    case Verdict::NotConfirmed: return "not confirmed";
  }
  return "";
}

}  // namespace delete_rules

// The three references are copied into a BatchState and copied back afterwards, so the caller's
// variables carry the answers to the next row. A return of 1 stands for every verdict except
// Delete.
int CannotDeleteIssue(DATA4* table, int multiple, bool& mayWarn, int& openAnswer, int& deleteAnswer,
                      OpenIssueEditors* manager, int confirm) {
  delete_rules::BatchState state{mayWarn, openAnswer, deleteAnswer};
  const auto verdict = delete_rules::DecideIssueDeletion(table, multiple != 0, state, manager, confirm != 0);
  mayWarn = state.mayWarn;
  openAnswer = state.openAnswer;
  deleteAnswer = state.deleteAnswer;
  return verdict == delete_rules::Verdict::Delete ? 0 : 1;
}
