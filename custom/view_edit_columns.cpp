/*
 * Keeps the View Columns dialog's two lists as vectors of display names, each with its own
 * selection flag, built once from the offered columns and the opening column text. Add and Remove
 * both go through Move, which carries flagged rows from one list to the other and records which
 * list gets the focus. Up and Down swap neighbours in the selected list, and only when exactly one
 * row there is flagged. Text turns the selected list back into keys, and OnOK copies that into
 * result_.
 */
#include "custom/view_edit_columns.h"

#include <algorithm>
#include <utility>

#include "custom/column_names.h"
#include "grid/sort_fields.h"

namespace custom {

using namespace view_columns;

// Each name taken from the text is removed from the available list, so it never shows in both
// lists. A name that is not offered is still appended to the selected list.
CKXTaskViewEditColumns::CKXTaskViewEditColumns(std::string_view columns) : result_(columns) {
  for (const std::string& name : OfferedColumnDisplayNames()) available_.push_back({name, false});
  for (const std::string& key : grid::ParseColumnList(columns)) {
    std::string name = GetColumnDisplayStringFromColumnString(key);
    const auto found = std::find_if(available_.begin(), available_.end(),
                                    [&name](const ListItem& item) { return item.name == name; });
    if (found != available_.end()) available_.erase(found);
    selected_.push_back({std::move(name), false});
  }
}

void CKXTaskViewEditColumns::SetAvailableSelected(int position, bool selected) {
  if (position >= 0 && position < static_cast<int>(available_.size())) {
    available_[static_cast<std::size_t>(position)].selected = selected;
  }
}

void CKXTaskViewEditColumns::SetSelectedSelected(int position, bool selected) {
  if (position >= 0 && position < static_cast<int>(selected_.size())) {
    selected_[static_cast<std::size_t>(position)].selected = selected;
  }
}

void CKXTaskViewEditColumns::Move(List& from, List& to, int focusTo) {
  List moving;
  List staying;
  for (ListItem& item : from) {
    // Flagged rows past kMoveLimit stay behind and keep their flag. For example, with 60 flagged
    // rows the first press moves 50, and the next press moves the other 10.
    if (item.selected && moving.size() < kMoveLimit) moving.push_back(std::move(item));
    else staying.push_back(std::move(item));
  }
  // With nothing flagged, both lists and the focus stay as they were, because `from` is only
  // replaced after this check.
  if (moving.empty()) return;
  from = std::move(staying);
  // Clears the target list's old flags, so only the rows just moved end up selected there.
  for (ListItem& item : to) item.selected = false;
  for (ListItem& item : moving) to.push_back({std::move(item.name), true});
  focus_ = focusTo;
}

void CKXTaskViewEditColumns::OnAdd() { Move(available_, selected_, kSelectedList); }
void CKXTaskViewEditColumns::OnRemove() { Move(selected_, available_, kAvailableList); }

int CKXTaskViewEditColumns::SingleSelection() const {
  // With fewer than two rows nothing can be reordered, so Up and Down stay disabled.
  if (selected_.size() < 2) return -1;
  int found = -1;
  for (std::size_t i = 0; i < selected_.size(); ++i) {
    if (!selected_[i].selected) continue;
    // A second flagged row makes the move target ambiguous.
    if (found >= 0) return -1;
    found = static_cast<int>(i);
  }
  return found;
}

void CKXTaskViewEditColumns::OnUp() {
  if (!UpEnabled()) return;
  // UpEnabled guarantees the position is at least 1, so `at - 1` is in range.
  const auto at = static_cast<std::size_t>(SingleSelection());
  std::swap(selected_[at], selected_[at - 1]);
}

void CKXTaskViewEditColumns::OnDown() {
  if (!DownEnabled()) return;
  const auto at = static_cast<std::size_t>(SingleSelection());
  std::swap(selected_[at], selected_[at + 1]);
}

bool CKXTaskViewEditColumns::AddEnabled() const {
  return std::any_of(available_.begin(), available_.end(), [](const ListItem& item) { return item.selected; });
}

bool CKXTaskViewEditColumns::RemoveEnabled() const {
  return std::any_of(selected_.begin(), selected_.end(), [](const ListItem& item) { return item.selected; });
}

bool CKXTaskViewEditColumns::UpEnabled() const { return SingleSelection() > 0; }

bool CKXTaskViewEditColumns::DownEnabled() const {
  const int at = SingleSelection();
  // For example, with 3 rows and row 2 flagged, 2 + 1 < 3 fails, so Down is disabled.
  return at >= 0 && at + 1 < static_cast<int>(selected_.size());
}

std::string CKXTaskViewEditColumns::Text() const {
  std::string text;
  // Each name is converted back to its key. Two names "a" and "b" give "a;b;", and an empty list
  // gives "".
  for (const ListItem& item : selected_) text += GetColumnStringFromColumnDisplayString(item.name) + ";";
  return text;
}

}  // namespace custom
