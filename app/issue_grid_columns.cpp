#include "app/issue_grid_columns.h"

#include <memory>

#include "grid/browse.h"
#include "grid/data_set.h"
#include "users/assignee_display.h"

namespace app {

namespace {

using grid::CBrowseField;
using grid::FieldKind;

std::string Trimmed(const std::string& text) {
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// A user id shown as the user's name.
class UserField : public CBrowseField {
 public:
  using CBrowseField::CBrowseField;
  std::string GetText(grid::CDataSet& data) const override {
    std::string id = Trimmed(data.GetFieldString(GetFieldName()));
    return id.empty() ? id : GetAssigneeDisplayName(id);
  }
};

// A document id shown as the document's schedule and description.
class DocumentField : public CBrowseField {
 public:
  DocumentField(const std::map<std::string, std::string>& documents)
      : CBrowseField("docid", "Document", FieldKind::Text, grid::kFieldSelectOnly, 30), documents_(documents) {}
  std::string GetText(grid::CDataSet& data) const override {
    std::string id = Trimmed(data.GetFieldString("docid"));
    auto it = documents_.find(id);
    return it == documents_.end() ? id : it->second;
  }

 private:
  std::map<std::string, std::string> documents_;
};

}  // namespace

void AddIssueColumns(grid::CBrowse& grid, const IssueColumnContext& context) {
  auto add = [&](const char* field, const char* caption, FieldKind kind = FieldKind::Text, unsigned flags = 0,
                 int width = 0) { return grid.AddField(std::make_unique<CBrowseField>(field, caption, kind, flags, width)); };
  const unsigned hidden = grid::kFieldHidden;
  CBrowseField* priority = add("priority", "Priority", FieldKind::Combo, grid::kFieldSelectOnly, 8);
  priority->SetItems({{"2", "Low", 1005}, {"1", "Normal", 0}, {"0", "High", 1008}});
  priority->SetHeaderIcon(1019);
  add("kxguid", "Id", FieldKind::Text, hidden);
  add("fileid", "File Id", FieldKind::Text, hidden);
  add("objectid", "Object Id", FieldKind::Text, hidden);
  add("objecttype", "Object Type", FieldKind::Text, hidden);
  add("field", "Object Extra", FieldKind::Text, hidden);
  add("id", "Number", FieldKind::Text, grid::kFieldRightJustified | grid::kFieldLeftTrimmed, 8);
  add("subject", "Subject", FieldKind::Text, 0, 50);
  add("historycre", "History Created", FieldKind::Memo, hidden);
  add("historycom", "History Completed", FieldKind::Memo, hidden);
  CBrowseField* type = add("type", "Type", FieldKind::Combo, grid::kFieldSelectOnly, 14);
  for (const auto& [id, name] : context.types) type->AddItem({id, name, 0});
  grid.AddField(std::make_unique<UserField>("assignedto", "Assigned To", FieldKind::Text,
                                            grid::kFieldSelectOnly | grid::kFieldMustLoad, 14));
  grid.AddField(std::make_unique<DocumentField>(context.documents));
  add("starton", "Start On", FieldKind::Date);
  add("dueon", "Due On", FieldKind::Date);
  add("archive", "Retain on Cleanup", FieldKind::Logical);
  add("roll", "Roll Forward", FieldKind::Logical);
  add("desc", "Description", FieldKind::Memo);
  CBrowseField* status = add("status", "Status", FieldKind::Combo, grid::kFieldSelectOnly, 16);
  status->SetItems({{"N", "Not Started", 0},
                    {"I", "In Progress", 0},
                    {"W", "Waiting On Someone", 0},
                    {"D", "Deferred", 0},
                    {"C", "Completed", 0}});
  add("percent", "Percent Complete", FieldKind::Number, 0, 6);
  add("reminder", "Reminder", FieldKind::DateTime);
  add("resolution", "Resolution", FieldKind::Memo);
  add("cleared", "Cleared", FieldKind::Logical);
  grid.AddField(std::make_unique<UserField>("createdby", "Created By", FieldKind::Text,
                                            grid::kFieldReadOnly | grid::kFieldMustLoad, 14));
  for (auto [field, caption] : {std::pair{"createdon", "Created On"},
                                {"modifiedon", "Modified On"},
                                {"completeon", "Completed On"},
                                {"clearedon", "Cleared On"},
                                {"kxdated", "Description Modified On"},
                                {"kxdater", "Resolution Modified On"}})
    add(field, caption, FieldKind::DateTime, grid::kFieldReadOnly);
  grid.AddField(std::make_unique<UserField>("clearedby", "Cleared By", FieldKind::Text, grid::kFieldReadOnly, 14));
  grid.AddField(std::make_unique<UserField>("completeby", "Completed By", FieldKind::Text, grid::kFieldReadOnly, 14));
}

}  // namespace app
