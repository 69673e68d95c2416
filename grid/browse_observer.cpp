/*
 * Passes each grid event to every registered listener in the order they were added. The list holds
 * raw pointers that it neither owns nor checks.
 */
#include "grid/browse_observer.h"

namespace grid {

void BrowseObservers::Add(BrowseObserver* observer) { observers_.push_back(observer); }
// std::erase drops every entry equal to the pointer, so one call removes a listener that was added
// twice.
void BrowseObservers::Remove(BrowseObserver* observer) { std::erase(observers_, observer); }

void BrowseObservers::RowsReset() const {
  for (BrowseObserver* o : observers_) o->RowsReset();
}
void BrowseObservers::RowsChanged(long first, long last) const {
  for (BrowseObserver* o : observers_) o->RowsChanged(first, last);
}
void BrowseObservers::CurrentChanged() const {
  for (BrowseObserver* o : observers_) o->CurrentChanged();
}
void BrowseObservers::FindRequested() const {
  for (BrowseObserver* o : observers_) o->FindRequested();
}

}  // namespace grid
