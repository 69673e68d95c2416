/*
 * Attaches the data set and the callback, forwards notices to the observers, and sets the shown
 * columns. The grid owns the callback and installs its raw pointer in a data set it does not own.
 */
#include "grid/browse.h"

#include <algorithm>

#include "grid/callback.h"
#include "grid/data_set.h"

namespace grid {

CBrowse::CBrowse() = default;

CBrowse::~CBrowse() {
  // Detaches only when the data set still holds this grid's callback, so a callback installed by
  // something else is left alone.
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

void CBrowse::AddObserver(BrowseObserver* observer) { observers_.Add(observer); }
void CBrowse::RemoveObserver(BrowseObserver* observer) { observers_.Remove(observer); }
void CBrowse::NotifyReset() { observers_.RowsReset(); }
void CBrowse::NotifyChanged(long first, long last) { observers_.RowsChanged(first, last); }
void CBrowse::NotifyCurrent() { observers_.CurrentChanged(); }

// --- Columns ---------------------------------------------------------------

void CBrowse::SetVisibleColumns(std::string_view columns) {
  columns_.SetShown(columns);
  // Keeps the current column in range: column 5 with 3 columns shown becomes 2, and -1 (none
  // current) or an empty column set gives 0.
  current_.column = std::clamp(current_.column, 0, std::max(0, GetColumnCount() - 1));
  NotifyReset();
}

}  // namespace grid
