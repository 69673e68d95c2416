/*
 * Holds the grid's fields and decides which of them show as columns. Add takes ownership and
 * appends every field that is not hidden to the shown list. SetShown rebuilds that list from a
 * semicolon column string, and Shown maps a display column through it to an index into the fields.
 * ForSortKey resolves a sort or grouping key to a column, else to a plain field made earlier, else
 * to a new plain field when the data set has a field of that name. Every name comparison ignores
 * ASCII case.
 */
#include "grid/browse_columns.h"

#include <algorithm>

#include "grid/data_set.h"
#include "grid/sort_fields.h"
#include "platform/ascii_case.h"

namespace grid {

CBrowseField* BrowseColumns::Add(std::unique_ptr<CBrowseField> field) {
  fields_.push_back(std::move(field));
  // The new field's index is the last one, just pushed.
  if (!fields_.back()->Has(kFieldHidden)) shown_.push_back(static_cast<int>(fields_.size()) - 1);
  return fields_.back().get();
}

CBrowseField* BrowseColumns::Field(int index) const {
  return index >= 0 && index < FieldCount() ? fields_[index].get() : nullptr;
}

CBrowseField* BrowseColumns::Find(std::string_view fieldName) const {
  for (const auto& field : fields_)
    if (platform::EqualsIgnoringAsciiCase(field->GetFieldName(), fieldName)) return field.get();
  return nullptr;
}

// Example: fields docid, id (hidden) and subject with "Subject;id;DOCID;subject" give shown
// indexes 2 then 0. The hidden id is skipped, and the second subject is skipped because index 2 is
// already shown.
void BrowseColumns::SetShown(std::string_view columns) {
  shown_.clear();
  std::vector<std::string> keys = ParseColumnList(columns);
  // An empty key list falls back to the add-order list.
  if (keys.empty()) {
    for (int i = 0; i < FieldCount(); ++i)
      if (!fields_[i]->Has(kFieldHidden)) shown_.push_back(i);
  }
  for (const std::string& key : keys) {
    for (int i = 0; i < FieldCount(); ++i) {
      if (!fields_[i]->Has(kFieldHidden) && platform::EqualsIgnoringAsciiCase(fields_[i]->GetFieldName(), key) &&
          std::find(shown_.begin(), shown_.end(), i) == shown_.end()) {
        shown_.push_back(i);
        // Only the first field matching a key is taken.
        break;
      }
    }
  }
}

std::string BrowseColumns::ShownText() const {
  std::string text;
  // Each name is followed by a semicolon, so the result can be read back by SetShown; it is empty
  // when nothing is shown.
  for (int i : shown_) text += fields_[i]->GetFieldName() + ";";
  return text;
}

CBrowseField* BrowseColumns::Shown(int column) const {
  return column >= 0 && column < ShownCount() ? fields_[shown_[column]].get() : nullptr;
}

const CBrowseField* BrowseColumns::ForSortKey(std::string_view key, const CDataSet* data) {
  const CBrowseField* field = Find(key);
  if (!field) {
    // Plain fields made by earlier calls are searched, so a repeated key reuses its field instead
    // of adding another.
    for (const auto& extra : sortOnly_)
      if (platform::EqualsIgnoringAsciiCase(extra->GetFieldName(), key)) field = extra.get();
  }
  if (!field && data && data->HasField(key)) {
    // A key without a column sorts by the table's field as it is stored.
    sortOnly_.push_back(std::make_unique<CBrowseField>(std::string(key), std::string(key)));
    field = sortOnly_.back().get();
  }
  return field;
}

}  // namespace grid
