#include "grid/browse.h"

#include <algorithm>

#include "grid/callback.h"
#include "grid/data_set.h"
#include "platform/ascii_case.h"

namespace grid {

CBrowse::CBrowse() = default;

CBrowse::~CBrowse() {
  if (data_ && data_->GetCallback() == callback_.get()) data_->SetCallback(nullptr);
}

void CBrowse::SetDataSet(CDataSet* data, bool refresh) {
  if (data_ && data_->GetCallback() == callback_.get()) data_->SetCallback(nullptr);
  data_ = data;
  if (data_ && callback_) data_->SetCallback(callback_.get());
  if (refresh) Refresh();
}

void CBrowse::SetCallback(std::unique_ptr<CCallback> callback) {
  if (data_ && data_->GetCallback() == callback_.get()) data_->SetCallback(nullptr);
  callback_ = std::move(callback);
  if (data_) data_->SetCallback(callback_.get());
}

void CBrowse::AddObserver(BrowseObserver* observer) { observers_.push_back(observer); }
void CBrowse::RemoveObserver(BrowseObserver* observer) { std::erase(observers_, observer); }
void CBrowse::NotifyReset() {
  for (BrowseObserver* o : observers_) o->RowsReset();
}
void CBrowse::NotifyChanged(long first, long last) {
  for (BrowseObserver* o : observers_) o->RowsChanged(first, last);
}
void CBrowse::NotifyCurrent() {
  for (BrowseObserver* o : observers_) o->CurrentChanged();
}

// --- Columns ---------------------------------------------------------------

CBrowseField* CBrowse::AddField(std::unique_ptr<CBrowseField> field) {
  fields_.push_back(std::move(field));
  if (!fields_.back()->Has(kFieldHidden)) visible_.push_back(static_cast<int>(fields_.size()) - 1);
  return fields_.back().get();
}

CBrowseField* CBrowse::GetField(int index) const {
  return index >= 0 && index < GetFieldCount() ? fields_[index].get() : nullptr;
}

CBrowseField* CBrowse::FindField(std::string_view fieldName) const {
  for (const auto& field : fields_)
    if (platform::EqualsIgnoringAsciiCase(field->GetFieldName(), fieldName)) return field.get();
  return nullptr;
}

void CBrowse::SetVisibleColumns(std::string_view columns) {
  visible_.clear();
  std::vector<std::string> keys = ParseColumnList(columns);
  if (keys.empty()) {
    for (int i = 0; i < GetFieldCount(); ++i)
      if (!fields_[i]->Has(kFieldHidden)) visible_.push_back(i);
  }
  for (const std::string& key : keys) {
    for (int i = 0; i < GetFieldCount(); ++i) {
      if (!fields_[i]->Has(kFieldHidden) && platform::EqualsIgnoringAsciiCase(fields_[i]->GetFieldName(), key) &&
          std::find(visible_.begin(), visible_.end(), i) == visible_.end()) {
        visible_.push_back(i);
        break;
      }
    }
  }
  currentColumn_ = std::clamp(currentColumn_, 0, std::max(0, GetColumnCount() - 1));
  NotifyReset();
}

std::string CBrowse::GetVisibleColumns() const {
  std::string text;
  for (int i : visible_) text += fields_[i]->GetFieldName() + ";";
  return text;
}

CBrowseField* CBrowse::GetColumn(int column) const {
  return column >= 0 && column < GetColumnCount() ? fields_[visible_[column]].get() : nullptr;
}

}  // namespace grid
