#pragma once
// Who may delete an issue from a grid and what the user is asked first. In a
// multi-row delete each question is asked at most once and its answer holds
// for every following row, the rights warning is shown at most once, and
// rows the user may not delete are skipped while the others go on.

#include <string_view>

struct DATA4;
class OpenIssueEditors;

namespace delete_rules {

inline constexpr std::string_view kCaption = "Quorvane Papyrel";
inline constexpr std::string_view kNotCreator = "You cannot delete an issue that you did not create.";
inline constexpr std::string_view kSomeOpen =
    "Some selected issues are currently open for editing. Do you wish to delete them anyway?";
inline constexpr std::string_view kThisOpen = "This issue is currently open for editing. Delete?";
inline constexpr std::string_view kConfirmSelected = "Are you sure you want to delete the selected issues?";
inline constexpr std::string_view kConfirmOne = "Are you sure you want to delete the item?";

// Why a row is kept.
enum class Verdict {
  Delete,         // may be deleted
  Blocked,        // the host blocks changes (IsCustomizeBlocked)
  NoRight,        // the rights test refuses the creation part
  OpenInEditor,   // open in an editor, and the user said no
  NotConfirmed,   // the user did not confirm
};

// The answers of one multi-row delete, carried from row to row.
struct BatchState {
  bool mayWarn = true;
  int openAnswer = -1;    // -1: not asked yet
  int deleteAnswer = -1;  // -1: not asked yet
};

// The rules for the table's current record; `editors` may be null. With
// `confirm` 0 the delete confirmation is not asked (the open-editors question
// still is). A table without a current record may be deleted.
Verdict DecideIssueDeletion(DATA4* table, bool multiple, BatchState& state, OpenIssueEditors* editors, bool confirm);

// A short text for a verdict, for listings: "" for Delete.
std::string_view VerdictText(Verdict verdict);

}  // namespace delete_rules

// 0 when the current record of `table` may be deleted, 1 when it must not;
// the rules and questions of DecideIssueDeletion, with the batch state in
// the three references.
int CannotDeleteIssue(DATA4* table, int multiple, bool& mayWarn, int& openAnswer, int& deleteAnswer,
                      OpenIssueEditors* manager, int confirm);
