#pragma once
// What decides the rows a grid shows and their order: whether a view gave the
// data set a filter, the sort and grouping levels, whether grouping is on, and
// the refreshes held off while a grid is set up (CBrowse::RefreshDeferral).

#include <vector>

#include "grid/sort_fields.h"

namespace grid {

struct OrderSettings {
  std::vector<SortField> sort;
  std::vector<SortField> group;
  bool groupingEnabled = true;  // child behaviour, grouping and sorting of all rows
  bool filterSet = false;       // a view set the data set's filter through the grid
  int refreshDeferrals = 0;     // RefreshDeferral objects alive
  bool refreshDeferred = false; // a refresh was asked for while one lived
};

}  // namespace grid
