// The issue editor: stepping through the list of issues it was opened with.
#include "edit/task_edit.h"

#include "store/codebase_rowset.h"

using namespace task_edit;

// --- Navigation ----------------------------------------------------------------------

void CKXTaskEdit::UpdateNavigationButtons() {
  // The four buttons show only for an existing issue whose position_ lies inside issueList_. All
  // are disabled first; then First and Previous are enabled away from the start, and Next and Last
  // away from the end.
  const bool listed = existing_ && issueList_ && position_ >= 0 && position_ < static_cast<int>(issueList_->size());
  const int last = issueList_ ? static_cast<int>(issueList_->size()) - 1 : -1;
  for (int id : {kFirstIssue, kPreviousIssue, kNextIssue, kLastIssue}) {
    Ctl(id).visible = listed;
    Ctl(id).enabled = false;
  }
  if (!listed) return;
  Ctl(kFirstIssue).enabled = Ctl(kPreviousIssue).enabled = position_ > 0;
  Ctl(kNextIssue).enabled = Ctl(kLastIssue).enabled = position_ < last;
}

// Steps from position in the given direction until an id seeks to a live record, moving position
// as it goes, and returns -1 past either end. From 3 going back with 3 and 2 deleted, it returns
// record 1's address and leaves position at 1.
long CKXTaskEdit::GetCurAddressFromGuidList(int& position, int direction) {
  if (!issueList_ || !rowset_) return -1;
  while (position >= 0 && position < static_cast<int>(issueList_->size())) {
    const long record = rowset_->Seek((*issueList_)[position], "T1");
    if (record > 0 && !rowset_->IsDeleted()) return record;
    position += direction;
  }
  return -1;
}

void CKXTaskEdit::Navigate(Step step) {
  if (!issueList_ || issueList_->empty() || position_ < 0) return;
  const int last = static_cast<int>(issueList_->size()) - 1;
  int target = position_;
  int direction = 1;
  switch (step) {
    case Step::First:
      if (position_ == 0) return;
      target = 0;
      break;
    case Step::Previous:
      if (position_ <= 0) return;
      target = position_ - 1;
      direction = -1;
      break;
    case Step::Next:
      if (position_ >= last) return;
      target = position_ + 1;
      break;
    case Step::Last:
      if (position_ >= last) return;
      target = last;
      // Last searches backwards, so deleted issues at the end land it on the last live one.
      direction = -1;
      break;
  }
  const long record = GetCurAddressFromGuidList(target, direction);
  if (record < 0) return;  // nothing left that way: stay
  if (!SetCurrentIssue(record)) return;  // the shown issue could not be saved
  // target may have skipped deleted issues, and position_ takes it only after the new issue has
  // loaded.
  position_ = target;
  UpdateNavigationButtons();
  Changed();
}
