/*
 * Turns stored user ids into the names the issue grids show, and keeps the assignee combo's list.
 * CKXUserField maps one id through the process-wide user map, then alternate long names.
 * CKXUserComboField keeps its own items_, rebuilt by Fill from the user map plus extras_ kept for
 * unlisted ids, and pushes them to the grid with Publish after each change. The grid's PrepareList
 * and ToStoredText hooks lead into DropDown and Choose. Between the two, savedSelection_ carries
 * the value from before the drop-down.
 */
#include "window/task_user_field.h"

#include "grid/data_set.h"
#include "users/assignee_display.h"
#include "window/locale_sort_key.h"
#include "window/task_grid_host.h"
#include "window/task_manager.h"
#include "users/task_user_map.h"
#include "users/user_text.h"

namespace {

// Callers check IsGroup first, since the prefix's length is cut off without looking at it.
std::string GroupLabel(const std::string& text) {
  return user_text::Trim(text.substr(std::string_view(KXTaskUserMap::kGroupPrefix).size())) +
         KXTaskUserMap::kGroupSuffix;
}

bool IsGroup(const std::string& text) { return user_text::StartsWith(text, KXTaskUserMap::kGroupPrefix); }

}  // namespace

std::string CKXUserField::DisplayText(const std::string& id) const {
  // Without a manager the id is returned untouched, not even trimmed.
  if (!manager_) return id;
  const std::string trimmed = user_text::Trim(id);
  std::string name;
  // The map is searched with the trimmed id. Only when it has no entry is an alternate long name
  // tried, and the trimmed id is the last resort.
  if (const KXTaskUserMap* users = CKXTaskManager::UserMap(); users && users->Lookup(trimmed.c_str(), name))
    return name;
  const std::string alternate = CKXTaskManager::GetAlternateLongName(trimmed);
  return alternate.empty() ? trimmed : alternate;
}

std::string CKXUserField::GetText(grid::CDataSet& data) const {
  // Only trailing blanks are cut here; DisplayText trims both ends when it has a manager.
  return DisplayText(user_text::TrimRight(data.GetFieldString(GetFieldName())));
}

std::string CKXUserComboField::GetText(grid::CDataSet& data) const {
  const std::string id = user_text::Trim(data.GetFieldString(GetFieldName()));
  return id.empty() ? std::string() : CellText(id);
}

grid::SortKey CKXUserComboField::GetSortKey(grid::CDataSet& data) const {
  return grid::SortKey{0, SortKey(user_text::Trim(data.GetFieldString(GetFieldName())), false)};
}

void CKXUserComboField::PrepareList(grid::CDataSet& data) {
  DropDown(data.GetFieldString(GetFieldName()));
}

std::string CKXUserComboField::ToStoredText(const std::string& editText) const {
  // Every ordinary item is stored unchanged; only the add-new entry leads into Choose.
  if (editText != KXTaskUserMap::kAddNewUserId) return editText;
  // The grid's store hook is const, but choosing this entry runs a dialog
  // and refreshes the list; every column object is made non-const.
  auto& self = const_cast<CKXUserComboField&>(*this);
  return self.Choose(self.IndexOf(editText));
}

void CKXUserComboField::Publish() {
  std::vector<grid::ComboItem> items;
  items.reserve(items_.size());
  for (const Item& item : items_) items.push_back({item.id, item.label, 0});
  SetItems(std::move(items));
}

void CKXUserComboField::AddItem(const std::string& id, const std::string& label) {
  std::string shown = label;
  // A map entry whose name is just its id, in any case, is shown by its alternate long name when
  // there is one.
  if (user_text::EqualsNoCase(label, id)) {
    const std::string alternate = CKXTaskManager::GetAlternateLongName(id);
    if (!alternate.empty()) shown = alternate;
  }
  if (IsGroup(shown)) shown = GroupLabel(shown);
  items_.push_back({id, shown});
}

void CKXUserComboField::Fill() {
  items_.clear();
  // With blankItem_ the empty item comes first, so IndexOf("") finds it at 0.
  if (blankItem_) items_.push_back({"", ""});
  if (const KXTaskUserMap* users = CKXTaskManager::UserMap()) {
    for (long i = 0; i < users->Count(); ++i) {
      std::string id, name;
      if (!users->GetAt(i, id, name)) continue;
      // These special ids are left out only from blank-item lists.
      if (blankItem_ && (id == KXTaskUserMap::kEveryoneId || id == KXTaskUserMap::kNoneId ||
                         id == KXTaskUserMap::kAddNewUserId))
        continue;
      AddItem(id, name.empty() ? id : name);
    }
  }
  // An extra is added only while no map entry has the same id, so a user who is back in the map is
  // not listed twice.
  for (const Item& extra : extras_)
    if (IndexOf(extra.id) < 0) items_.push_back(extra);
  Publish();
}

int CKXUserComboField::IndexOf(const std::string& id) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (user_text::EqualsNoCase(items_[i].id, id)) return static_cast<int>(i);
  return -1;
}

std::string CKXUserComboField::CellText(const std::string& id) const {
  const int index = IndexOf(id);
  if (index >= 0) return items_[index].label;
  if (IsGroup(id)) return GroupLabel(id);
  const std::string alternate = CKXTaskManager::GetAlternateLongName(id);
  return alternate.empty() ? id : alternate;
}

void CKXUserComboField::EnsureListed(const std::string& id) {
  const std::string trimmed = user_text::Trim(id);
  if (trimmed.empty() || IndexOf(trimmed) >= 0) return;
  extras_.push_back({trimmed, trimmed});
  items_.push_back({trimmed, trimmed});
  Publish();
}

void CKXUserComboField::DropDown(const std::string& currentId) {
  savedSelection_ = user_text::Trim(currentId);
  if (items_.empty() || IndexOf(savedSelection_) < 0) {
    Fill();
    EnsureListed(savedSelection_);
  }
}

std::string CKXUserComboField::Choose(int index) {
  // Any index out of range, including -1 from a failed IndexOf, keeps the value DropDown
  // remembered.
  if (index < 0 || index >= static_cast<int>(items_.size())) return savedSelection_;
  const std::string chosen = items_[index].id;
  if (chosen != KXTaskUserMap::kAddNewUserId) return chosen;
  if (!manager_) return items_.empty() ? std::string() : items_[0].id;
  std::string id, name;
  if (!manager_->OnNewUser(id, name)) return savedSelection_;
  Reload(id);  // OnNewUser rebuilt the user map
  const int found = IndexOf(id);
  return items_.empty() ? std::string() : items_[found < 0 ? 0 : found].id;
}

void CKXUserComboField::Reload(const std::string& currentId) {
  const int index = IndexOf(currentId);
  // An unlisted value is kept as its trimmed id, used for both id and label.
  const Item kept = index >= 0 ? items_[index] : Item{user_text::Trim(currentId), user_text::Trim(currentId)};
  Fill();
  if (!kept.id.empty() && IndexOf(kept.id) < 0) items_.push_back(kept);
  Publish();
}

std::string CKXUserComboField::SortKey(const std::string& id, bool descending) const {
  const int index = IndexOf(id);
  if (index < 0) return user_text::Trim(id);
  // This test is exact-case, unlike IndexOf, so only ids spelled as the constants get the index
  // key.
  if (id == KXTaskUserMap::kEveryoneId || id == KXTaskUserMap::kNoneId) {
    // Example: an entry at index 1 gives bytes 00 00 00 01 ascending and 7F FF FF FE descending,
    // so such entries keep their list order in either sort direction.
    const unsigned value = descending ? 0x7FFFFFFFu - static_cast<unsigned>(index) : static_cast<unsigned>(index);
    return std::string{static_cast<char>(value >> 24), static_cast<char>((value >> 16) & 0xFF),
                       static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
  }
  return LocaleSortKey(items_[index].label);
}
