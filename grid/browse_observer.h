#pragma once
// What a view of a grid listens to, and the grid's list of its listeners.

#include <vector>

namespace grid {

class BrowseObserver {
 public:
  virtual ~BrowseObserver() = default;
  virtual void RowsReset() {}                        // rows, groups or columns changed
  virtual void RowsChanged(long /*first*/, long /*last*/) {}  // texts of these positions
  virtual void CurrentChanged() {}                   // current row or column, or the selection
  virtual void FindRequested() {}                    // the Find command: the view asks what to find
};

// The listeners of one grid (not owned), told in the order they were added.
class BrowseObservers {
 public:
  void Add(BrowseObserver* observer);
  void Remove(BrowseObserver* observer);

  void RowsReset() const;
  void RowsChanged(long first, long last) const;
  void CurrentChanged() const;
  void FindRequested() const;

 private:
  std::vector<BrowseObserver*> observers_;
};

}  // namespace grid
