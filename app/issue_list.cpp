#include "app/issue_list.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "app/client_session.h"
#include "app/client_views.h"
#include "custom/column_names.h"
#include "custom/filter_text.h"
#include "custom/issue_types.h"
#include "grid/sort_fields.h"
#include "platform/date_time.h"
#include "platform/guid.h"
#include "store/issue_codes.h"
#include "store/issue_columns.h"
#include "store/issue_dates.h"
#include "store/issue_record.h"
#include "store/rich_text.h"
#include "users/assignee_display.h"
#include "users/task_user_map.h"
#include "users/user_text.h"
#include "xbase/codebase/codebase.h"

namespace app {
namespace {

using user_text::Trim;

using ColumnKind = IssueColumnKind;

// A cell's kind from the issue table's columns; text for any other field.
ColumnKind KindOf(const std::string& key) {
  const IssueColumn* column = FindIssueColumn(key);
  return column ? column->kind : ColumnKind::Text;
}

// One line per cell: line breaks of memo texts become blanks.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  return Trim(text);
}

// The value a row is ordered by in one column.
struct SortValue {
  double number = 0;
  std::string text;
};

int Compare(const SortValue& a, const SortValue& b) {
  if (a.number != b.number) return a.number < b.number ? -1 : 1;
  return user_text::CompareNoCase(a.text, b.text);
}

struct Row {
  long recno = 0;
  std::vector<ListCell> cells;
  std::vector<std::string> groups;
  std::vector<SortValue> order;
};

// What the display and ordering of a record need from the rest of the file.
class DisplayContext {
 public:
  DisplayContext(ClientSession& session, const ClientViews& views) {
    for (const custom::TypeListItem& t : custom::ListIssueTypes(views.shared)) {
      if (firstTypeName_.empty()) firstTypeName_ = t.name;
      typeNames_.emplace(user_text::ToUpper(t.id), t.name);
    }
    DATA4* sh = session.Documents();
    auto saved = d4save_state(sh);
    d4tag_select(sh, nullptr);
    for (int rc = d4top(sh); rc == r4success && !d4eof(sh); rc = d4skip(sh, 1)) {
      if (d4deleted(sh)) continue;
      std::string text = GetIssueFieldText(sh, "schedule");
      const std::string desc = GetIssueFieldText(sh, "sch_desc");
      if (!text.empty() && !desc.empty()) text += " ";
      documents_.emplace(GetIssueFieldText(sh, "kxguid"), text + desc);
    }
    d4restore_state(sh, saved);
  }

  ListCell Cell(DATA4* ts, const std::string& key, ColumnKind kind) const {
    ListCell cell;
    const std::string raw = GetIssueFieldText(ts, key);
    switch (kind) {
      case ColumnKind::Text: cell.text = OneLine(raw); break;
      case ColumnKind::Memo: {
        std::string text = GetIssueFieldText(ts, key, false);
        RtfToPlainText(text);
        cell.text = OneLine(text);
        break;
      }
      case ColumnKind::Status: cell.text = GetStatusStringFromStatusCode(raw); break;
      case ColumnKind::Priority: cell.text = GetPriorityStringFromPriorityCode(raw); break;
      case ColumnKind::Type: cell.text = TypeName(raw); break;
      case ColumnKind::User:
      case ColumnKind::Assignee: cell.text = raw.empty() ? std::string() : GetAssigneeDisplayName(raw); break;
      case ColumnKind::Document: {
        if (raw.empty()) break;
        auto it = documents_.find(raw);
        cell.text = it == documents_.end() ? raw : it->second;
        break;
      }
      case ColumnKind::DateTime: cell.text = platform::KXFormatDateTime(StoredTextToLocalDateTime(raw), 0); break;
      case ColumnKind::Date: cell.text = platform::KXFormatDateTime(StoredTextToGmtDateTime(raw), 2); break;
      case ColumnKind::Logical:
        cell.kind = ListCell::Kind::Logical;
        cell.logical = GetIssueFieldLogical(ts, key);
        cell.text = cell.logical ? "True" : "False";
        break;
      case ColumnKind::Number:
        cell.kind = ListCell::Kind::Number;
        cell.number = raw.empty() ? 0 : std::atof(raw.c_str());
        cell.text = raw;
        break;
    }
    return cell;
  }

  SortValue Order(DATA4* ts, const std::string& key, ColumnKind kind) const {
    const std::string raw = GetIssueFieldText(ts, key);
    SortValue v;
    switch (kind) {
      case ColumnKind::Status: {
        static const std::string codes = "NIWDC";
        const std::size_t pos = raw.empty() ? std::string::npos : codes.find(user_text::UpperAscii(raw[0]));
        v.number = pos == std::string::npos ? -1 : static_cast<double>(pos);
        break;
      }
      case ColumnKind::Type: v.text = custom::TypeSortKey(GetIssueFieldText(ts, key, false)); break;
      case ColumnKind::Assignee:
        // Everyone and None come first, in the order of the assignee list.
        if (user_text::EqualsNoCase(raw, KXTaskUserMap::kEveryoneId)) v.number = -2;
        else if (user_text::EqualsNoCase(raw, KXTaskUserMap::kNoneId)) v.number = -1;
        else v.text = Cell(ts, key, kind).text;
        break;
      case ColumnKind::User:
      case ColumnKind::Document:
      case ColumnKind::Memo: v.text = Cell(ts, key, kind).text; break;
      case ColumnKind::DateTime:
      case ColumnKind::Date: v.number = StoredTextToGmtDateTime(raw); break;
      case ColumnKind::Logical: v.number = GetIssueFieldLogical(ts, key) ? 1 : 0; break;
      case ColumnKind::Number: v.number = raw.empty() ? 0 : std::atof(raw.c_str()); break;
      default: v.text = raw; break;
    }
    return v;
  }

 private:
  std::string TypeName(const std::string& raw) const {
    if (raw.empty()) return std::string(custom::kNoneTypeName);
    if (raw == custom::kMultipleTypes) return std::string(custom::kMultipleTypeName);
    auto it = typeNames_.find(user_text::ToUpper(raw));
    if (it != typeNames_.end()) return it->second;
    // An id the catalogue lacks shows the first type's name, as the grid's
    // type list does; the id itself only when there are no types.
    return firstTypeName_.empty() ? raw : firstTypeName_;
  }

  std::map<std::string, std::string> typeNames_;
  std::string firstTypeName_;
  std::map<std::string, std::string> documents_;
};

std::string FlattenError(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

std::vector<std::pair<std::string, int>> ParseSortString(std::string_view text) {
  std::vector<std::pair<std::string, int>> out;
  for (const grid::SortField& field : grid::ParseSortFields(text)) out.emplace_back(field.key, field.descending ? -1 : 1);
  return out;
}

std::vector<std::string> ParseColumnList(std::string_view text) { return grid::ParseColumnList(text); }

std::optional<IssueListing> ListIssues(ClientSession& session, const ListRequest& request, std::string& error) {
  if (request.frameDocuments) {
    // The desktop's windows share the host's selection: it stays as it is.
  } else if (!request.document.empty()) {
    const auto guid = platform::Base64toGUIDA(request.document);
    if (!guid) {
      error = "'" + request.document + "' is not a document id (22 characters of its identifier text)";
      return std::nullopt;
    }
    session.Frame().SetSelectedDocuments({*guid});
  } else {
    session.Frame().SetSelectedDocuments({});
  }

  auto views = LoadClientViews(session, error);
  if (!views) return std::nullopt;

  IssueListing listing;
  std::string storedFilter;
  std::string columns(custom::kFullColumnList);
  std::vector<std::pair<std::string, int>> order;
  if (request.filter) {
    storedFilter = *request.filter;
  } else {
    const custom::ViewInfo* view = FindView(*views, request.viewId);
    if (view == nullptr) {
      std::string ids;
      for (const custom::ViewInfo& v : views->views) ids += (ids.empty() ? "" : ", ") + v.text.id;
      error = "no view '" + request.viewId + "' in " + session.BasePath() + " (views: " + ids + ")";
      return std::nullopt;
    }
    listing.viewId = view->text.id;
    listing.viewName = view->text.name;
    storedFilter = view->text.filter;
    if (!Trim(view->text.columns).empty()) columns = view->text.columns;
    order = ParseSortString(view->text.grouping);
    for (const auto& level : order) listing.groupKeys.push_back(user_text::ToLower(level.first));
    for (auto& level : ParseSortString(view->text.sort)) order.push_back(level);
  }

  listing.filter = custom::ExpandViewFilter(storedFilter, custom::CurrentFilterContext());
  DATA4* ts = session.Issues();
  CODE4& c4 = session.CodeBase();
  if (!Trim(listing.filter).empty()) {
    error4set(&c4, 0);
    EXPR4* parsed = expr4parse(ts, listing.filter.c_str());
    if (parsed == nullptr) {
      error = "Invalid Filter: " + FlattenError(c4.errorText.empty() ? "Undefined error" : c4.errorText);
      error4set(&c4, 0);
      return std::nullopt;
    }
    const char type = expr4type(parsed);
    expr4free(parsed);
    if (type != 'L') {
      error = "Invalid Filter: the filter is not a condition (true or false): " + listing.filter;
      return std::nullopt;
    }
  }

  if (request.columns) columns = *request.columns;
  for (const std::string& key : ParseColumnList(columns)) {
    const std::string lower = user_text::ToLower(key);
    std::string title = custom::GetColumnDisplayStringFromColumnString(lower);
    listing.keys.push_back(lower);
    listing.titles.push_back(title.empty() ? lower : title);
  }

  DisplayContext display(session, *views);
  std::vector<Row> rows;
  auto saved = d4save_state(ts);
  d4tag_select(ts, nullptr);
  // One read lock for the walk instead of one per record and field; other
  // processes' changes are let in between chunks of it.
  auto read = std::make_unique<xbase::ReadBatch>(ts);
  error4set(&c4, 0);
  X4FILTER walk;
  if (x4init_info(&walk, ts, listing.filter.c_str(), x4skipDeleted) < 0) {
    error = "Invalid Filter: " + FlattenError(c4.errorText.empty() ? "Undefined error" : c4.errorText);
    error4set(&c4, 0);
    d4restore_state(ts, saved);
    return std::nullopt;
  }
  for (int rc = x4top(&walk); rc == r4success && !d4eof(ts); rc = x4skip(&walk, 1)) {
    if (request.accept && !request.accept(ts)) continue;
    Row row;
    row.recno = d4recno(ts);
    for (const std::string& key : listing.groupKeys) row.groups.push_back(display.Cell(ts, key, KindOf(key)).text);
    for (const std::string& key : listing.keys) row.cells.push_back(display.Cell(ts, key, KindOf(key)));
    for (const auto& level : order) row.order.push_back(display.Order(ts, level.first, KindOf(level.first)));
    rows.push_back(std::move(row));
    if (read->Breathe() < 0) break;
  }
  const bool failed = c4.errorCode < 0;
  const std::string failure = c4.errorText;
  x4release(&walk);
  read.reset();
  d4restore_state(ts, saved);
  if (failed) {
    error = "cannot read " + std::string(d4file_name(ts)) + ": " + FlattenError(failure);
    error4set(&c4, 0);
    return std::nullopt;
  }

  std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    for (std::size_t i = 0; i < order.size(); ++i) {
      const int c = Compare(a.order[i], b.order[i]);
      if (c != 0) return order[i].second < 0 ? c > 0 : c < 0;
    }
    return a.recno < b.recno;
  });
  for (Row& row : rows) {
    listing.rows.push_back(std::move(row.cells));
    listing.recnos.push_back(row.recno);
    listing.groups.push_back(std::move(row.groups));
  }
  return listing;
}

}  // namespace app
