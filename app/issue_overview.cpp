#include "app/issue_overview.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "app/client_session.h"
#include "app/client_views.h"
#include "custom/issue_types.h"
#include "platform/clock.h"
#include "store/issue_codes.h"
#include "store/issue_dates.h"
#include "store/issue_record.h"
#include "users/assignee_display.h"
#include "users/task_user_map.h"
#include "users/user_text.h"
#include "xbase/codebase/codebase.h"

namespace app {
namespace {

constexpr const char* kStatusCodes = "NIWD";

// The fields the overview reads, looked up once per walk: a walk of 100,000
// issues reads six fields of each, and a lookup by name costs more than the read.
class OverviewFields {
 public:
  explicit OverviewFields(DATA4* ts)
      : ts_(ts), status_(d4field(ts, "status")), cleared_(d4field(ts, "cleared")),
        assignee_(d4field(ts, "assignedto")), type_(d4field(ts, "type")), due_(d4field(ts, "dueon")),
        today_(std::floor(platform::NowLocal())) {}

  // Not completed and not cleared.
  bool IsOutstanding() const {
    const std::string status = Text(status_);
    if (!status.empty() && user_text::UpperAscii(status[0]) == 'C') return false;
    return !(cleared_ && f4true(cleared_));
  }

  std::string AssigneeKey() const {
    const std::string raw = Text(assignee_);
    // The reserved ids keep their spelling; user and group ids ignore case.
    if (raw.empty() || user_text::EqualsNoCase(raw, KXTaskUserMap::kNoneId)) return KXTaskUserMap::kNoneId;
    if (user_text::EqualsNoCase(raw, KXTaskUserMap::kEveryoneId)) return KXTaskUserMap::kEveryoneId;
    return user_text::ToUpper(raw);
  }

  std::vector<std::string> TypeKeys() const {
    const std::string raw = Text(type_);
    if (raw.empty()) return {""};
    if (raw != custom::kMultipleTypes) return {user_text::ToUpper(raw)};
    std::vector<std::string> keys;
    for (const std::string& id : custom::GetChosenIssueTypes(GetIssueFieldText(ts_, "exinfo", false)))
      keys.push_back(user_text::ToUpper(id));
    if (keys.empty()) keys.emplace_back(custom::kMultipleTypes);
    return keys;
  }

  std::string StatusKey() const {
    const std::string raw = Text(status_);
    return raw.empty() ? std::string("N") : std::string(1, user_text::UpperAscii(raw[0]));
  }

  std::string AgeKey() const {
    const std::string raw = Text(due_);
    if (raw.empty()) return kAgeNone;
    const double due = StoredTextToGmtDateTime(raw);
    if (due <= 0) return kAgeNone;
    const double overdue = today_ - std::floor(due);
    if (overdue < 0) return kAgeFuture;
    if (overdue <= 30) return kAge0To30;
    if (overdue <= 90) return kAge31To90;
    return kAgeOver90;
  }

 private:
  static std::string Text(FIELD4* field) { return field ? f4trmstr(field) : std::string(); }

  DATA4* ts_;
  FIELD4 *status_, *cleared_, *assignee_, *type_, *due_;
  double today_;
};

const char* AgeLabel(const std::string& key) {
  if (key == kAgeFuture) return "Due in the future";
  if (key == kAge0To30) return "Overdue 0-30 days";
  if (key == kAge31To90) return "Overdue 31-90 days";
  if (key == kAgeOver90) return "Overdue over 90 days";
  return "No due date";
}

std::map<std::string, std::string> TypeNames(ClientSession& session) {
  std::map<std::string, std::string> names;
  std::string error;
  if (auto views = LoadClientViews(session, error))
    for (const custom::TypeListItem& t : custom::ListIssueTypes(views->shared)) names[user_text::ToUpper(t.id)] = t.name;
  return names;
}

std::vector<OverviewBar> MostFirst(const std::map<std::string, OverviewBar>& bars) {
  std::vector<OverviewBar> out;
  for (const auto& [key, bar] : bars) out.push_back(bar);
  std::stable_sort(out.begin(), out.end(), [](const OverviewBar& a, const OverviewBar& b) {
    if (a.count != b.count) return a.count > b.count;
    return user_text::CompareNoCase(a.label, b.label) < 0;
  });
  return out;
}

}  // namespace

const std::vector<OverviewBar>& IssueOverview::Bars(OverviewChart chart) const {
  switch (chart) {
    case OverviewChart::Assignee: return assignees;
    case OverviewChart::Type: return types;
    case OverviewChart::Status: return statuses;
    case OverviewChart::Ageing: break;
  }
  return ageing;
}

const char* OverviewChartTitle(OverviewChart chart) {
  switch (chart) {
    case OverviewChart::Assignee: return "By Assignee";
    case OverviewChart::Type: return "By Type";
    case OverviewChart::Status: return "By Status";
    case OverviewChart::Ageing: break;
  }
  return "By Age";
}

std::string NarrowCaption(OverviewChart chart, const std::string& label) {
  switch (chart) {
    case OverviewChart::Assignee: return "Assignee: " + label;
    case OverviewChart::Type: return "Type: " + label;
    case OverviewChart::Status: return "Status: " + label;
    case OverviewChart::Ageing: break;
  }
  return "Age: " + label;
}

std::optional<IssueOverview> ComputeOverview(ClientSession& session, const ListRequest& request, std::string& error) {
  const auto typeNames = TypeNames(session);
  std::map<std::string, OverviewBar> assignees, types;
  std::map<std::string, long> statuses, ages;
  long outstanding = 0;
  ListRequest walk = request;
  walk.columns = "id;";
  std::optional<OverviewFields> fields;
  walk.accept = [&](DATA4* ts) {
    if (!fields) fields.emplace(ts);
    if (!fields->IsOutstanding()) return false;
    ++outstanding;
    const std::string assignee = fields->AssigneeKey();
    OverviewBar& a = assignees[assignee];
    if (a.count++ == 0) {
      a.key = assignee;
      a.label = GetAssigneeDisplayName(assignee);
    }
    for (const std::string& type : fields->TypeKeys()) {
      OverviewBar& t = types[type];
      if (t.count++ == 0) {
        t.key = type;
        auto it = typeNames.find(type);
        t.label = type.empty() ? std::string(custom::kNoneTypeName)
                  : it != typeNames.end() ? it->second
                  : type == custom::kMultipleTypes ? std::string(custom::kMultipleTypeName) : type;
      }
    }
    ++statuses[fields->StatusKey()];
    ++ages[fields->AgeKey()];
    return false;  // counted; no row is needed
  };
  auto listing = ListIssues(session, walk, error);
  if (!listing) return std::nullopt;
  IssueOverview overview;
  overview.viewId = listing->viewId;
  overview.viewName = listing->viewName;
  overview.filter = listing->filter;
  overview.outstanding = outstanding;
  overview.assignees = MostFirst(assignees);
  overview.types = MostFirst(types);
  for (const char* code = kStatusCodes; *code; ++code) {
    auto it = statuses.find(std::string(1, *code));
    if (it != statuses.end()) overview.statuses.push_back({it->first, GetStatusStringFromStatusCode(it->first), it->second});
  }
  for (const char* key : {kAgeFuture, kAge0To30, kAge31To90, kAgeOver90, kAgeNone}) {
    auto it = ages.find(key);
    overview.ageing.push_back({key, AgeLabel(key), it == ages.end() ? 0 : it->second});
  }
  return overview;
}

ListRequest NarrowToBar(ClientSession&, ListRequest request, OverviewChart chart, const std::string& key) {
  auto previous = std::move(request.accept);
  auto fields = std::make_shared<std::optional<OverviewFields>>();
  request.accept = [previous, chart, key, fields](DATA4* ts) {
    if (previous && !previous(ts)) return false;
    if (!*fields) fields->emplace(ts);
    const OverviewFields& f = **fields;
    if (!f.IsOutstanding()) return false;
    switch (chart) {
      case OverviewChart::Assignee: return f.AssigneeKey() == key;
      case OverviewChart::Type: {
        const auto keys = f.TypeKeys();
        return std::find(keys.begin(), keys.end(), key) != keys.end();
      }
      case OverviewChart::Status: return f.StatusKey() == key;
      case OverviewChart::Ageing: break;
    }
    return f.AgeKey() == key;
  };
  return request;
}

}  // namespace app
