/*
 * Edits the four sort or grouping levels. chosen_ holds one display name per level, empty for
 * None, and is the state that each field list is rebuilt from. Load and SelectField change only
 * chosen_ and the order flags, then call EnableCombos. EnableCombos disables levels under a None,
 * drops repeated columns, refills every field list and points `field` at the chosen name. Text
 * reads the field positions back into key and order pairs.
 */
#include "custom/view_edit_levels.h"

#include <algorithm>

#include "custom/column_names.h"
#include "grid/sort_fields.h"

namespace custom {

using namespace view_levels;

// result_ keeps the opening text, so Cancel returns it unchanged.
ViewLevelsEditor::ViewLevelsEditor(std::string_view text) : result_(text) { Load(text); }

void ViewLevelsEditor::SelectField(int level, int position) {
  if (level < 0 || level >= kLevelCount) return;
  Level& at = levels_[static_cast<std::size_t>(level)];
  if (!at.enabled || position < 0 || position >= static_cast<int>(at.fields.size())) return;
  // Position 0 is None and is stored as an empty name; EnableCombos then clears and disables the
  // levels below it.
  chosen_[static_cast<std::size_t>(level)] = position == 0 ? std::string() : at.fields[static_cast<std::size_t>(position)];
  EnableCombos();
}

bool ViewLevelsEditor::SelectFieldName(int level, std::string_view name) {
  if (level < 0 || level >= kLevelCount) return false;
  const std::vector<std::string>& fields = levels_[static_cast<std::size_t>(level)].fields;
  const auto found = std::find(fields.begin(), fields.end(), name);
  if (found == fields.end()) return false;
  SelectField(level, static_cast<int>(found - fields.begin()));
  return true;
}

void ViewLevelsEditor::SelectOrder(int level, bool descending) {
  if (level < 0 || level >= kLevelCount || !levels_[static_cast<std::size_t>(level)].enabled) return;
  levels_[static_cast<std::size_t>(level)].descending = descending;
}

void ViewLevelsEditor::Load(std::string_view text) {
  chosen_ = {};
  for (Level& level : levels_) level.descending = false;
  int next = 0;
  for (const grid::SortField& pair : grid::ParseSortFields(text)) {
    // Every pair past the fourth lands on the last level and overwrites the one before, so the
    // last such pair wins there.
    const std::size_t at = static_cast<std::size_t>(std::min(next, kLevelCount - 1));
    std::string name = GetColumnDisplayStringFromColumnString(pair.key);
    const auto& offered = OfferedColumnDisplayNames();
    // A key whose display name is not offered leaves its level on None, which also disables every
    // level below it.
    if (std::find(offered.begin(), offered.end(), name) == offered.end()) name.clear();
    chosen_[at] = std::move(name);
    levels_[at].descending = pair.descending;
    ++next;
  }
  EnableCombos();
}

void ViewLevelsEditor::EnableCombos() {
  // Top down: a level below one on "None" is cleared and disabled, and a
  // column an upper level already holds is not kept twice.
  for (std::size_t i = 0; i < levels_.size(); ++i) {
    Level& level = levels_[i];
    // A level is enabled only if the level above is enabled and has a field. For example, fields
    // on levels 0 and 2 with level 1 on None leave levels 2 and 3 disabled and cleared.
    level.enabled = i == 0 || (levels_[i - 1].enabled && !chosen_[i - 1].empty());
    // Only the levels above are searched, so the upper level keeps a duplicated column and the
    // lower one is cleared.
    const bool repeated = std::find(chosen_.begin(), chosen_.begin() + static_cast<long>(i), chosen_[i]) !=
                          chosen_.begin() + static_cast<long>(i);
    if (!level.enabled || (repeated && !chosen_[i].empty())) chosen_[i].clear();
    if (!level.enabled) level.descending = false;
  }
  for (std::size_t i = 0; i < levels_.size(); ++i) {
    Level& level = levels_[i];
    level.fields = {std::string(kNone)};
    level.field = 0;
    for (const std::string& name : OfferedColumnDisplayNames()) {
      bool takenElsewhere = false;
      for (std::size_t other = 0; other < chosen_.size(); ++other) {
        if (other != i && chosen_[other] == name) takenElsewhere = true;
      }
      if (takenElsewhere) continue;
      // `field` becomes the position this name gets in the level's own list; without a match it
      // stays 0, which is None.
      if (name == chosen_[i]) level.field = static_cast<int>(level.fields.size());
      level.fields.push_back(name);
    }
  }
}

std::string ViewLevelsEditor::Text() const {
  std::vector<grid::SortField> pairs;
  for (const Level& level : levels_) {
    // Levels on None, including every disabled level, add no pair.
    if (level.field == 0) continue;
    pairs.push_back({GetColumnStringFromColumnDisplayString(level.FieldName()), level.descending});
  }
  return grid::SortFieldsText(pairs);
}

}  // namespace custom
