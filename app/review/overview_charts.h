#pragma once
// The Issues Overview's charts: bars for assignees, types and ages, a pie for
// statuses. The same charts show in the overview pane and in the report.

#include <functional>

#include "app/issue_overview.h"

class QChart;

namespace app::review {

// A new chart of `chart`'s counts (the caller owns it). `clicked`, when given,
// is called with the bar's key when the user clicks a bar or slice.
QChart* MakeOverviewChart(const IssueOverview& overview, OverviewChart chart,
                          std::function<void(const std::string& key)> clicked = {});

}  // namespace app::review
