#pragma once
// The Issues Overview: the outstanding issues of a view (not completed, not
// cleared) counted by assignee, by issue type, by status and by how overdue
// they are, in one walk of the view's filter with the selected document, as
// ListIssues walks it. A count's slice narrows the view to its issues.

#include <optional>
#include <string>
#include <vector>

#include "app/issue_list.h"

struct DATA4;

namespace app {

class ClientSession;

enum class OverviewChart { Assignee, Type, Status, Ageing };

// One bar (or slice) of a chart.
struct OverviewBar {
  std::string key;    // what an issue's value must be to fall in it
  std::string label;  // as the grids show it (user and group names, type and status names)
  long count = 0;
};

struct IssueOverview {
  std::string viewId, viewName, filter;
  long outstanding = 0;
  // Assignees: most issues first (None and Everyone are assignees like any
  // other). Types: an issue of several types counts under each, most first.
  // Statuses in the order of the status list; ageing in its fixed order
  // (every bucket, empty ones too).
  std::vector<OverviewBar> assignees, types, statuses, ageing;
  const std::vector<OverviewBar>& Bars(OverviewChart chart) const;
};

// Chart titles: "By Assignee", "By Type", "By Status", "By Age".
const char* OverviewChartTitle(OverviewChart chart);

// The ageing buckets' keys; due dates are whole days, compared with today
// (the local date of the system's clock): due after today; overdue by 0-30
// days (due today is overdue by 0); 31-90; over 90; no due date.
inline constexpr const char* kAgeFuture = "future";
inline constexpr const char* kAge0To30 = "0-30";
inline constexpr const char* kAge31To90 = "31-90";
inline constexpr const char* kAgeOver90 = "90+";
inline constexpr const char* kAgeNone = "none";

// Counts the outstanding issues of `request`'s view. nullopt with `error`
// as ListIssues says.
std::optional<IssueOverview> ComputeOverview(ClientSession& session, const ListRequest& request, std::string& error);

// The request narrowed to the outstanding issues in bar `key` of `chart`.
// The file's types are needed to read an issue's several types.
ListRequest NarrowToBar(ClientSession& session, ListRequest request, OverviewChart chart, const std::string& key);

// "Assignee: Maria de Vries" and the like, for the narrowed tab's caption.
std::string NarrowCaption(OverviewChart chart, const std::string& label);

}  // namespace app
