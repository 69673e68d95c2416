/*
 * Supplies the issue-type column: a combo of the issue types listed in the host frame's shared
 * views block, read again by Reload, whose cells show the multiple-types name for the
 * multiple-types code.
 */
#include "window/task_type_field.h"

#include "custom/issue_types.h"
#include "grid/data_set.h"
#include "host/main_frame.h"
#include "host/settings_collection.h"
#include "users/user_text.h"

CKXTaskTypeField::CKXTaskTypeField(std::string caption, int width)
    : grid::CBrowseField("type", std::move(caption), grid::FieldKind::Combo, grid::kFieldSelectOnly, width) {
  Reload();
}

void CKXTaskTypeField::Reload() {
  std::vector<grid::ComboItem> items;
  // Without a host frame the list is set empty.
  if (host::CProcessDockFrame* frame = host::GetHostFrame()) {
    host::CXMLValueCollection catalogue;
    catalogue.SetDocument(frame->GetSharedViewsBlock());
    for (const custom::TypeListItem& t : custom::ListIssueTypes(catalogue)) items.push_back({t.id, t.name, 0});
  }
  SetItems(std::move(items));
}

std::string CKXTaskTypeField::GetText(grid::CDataSet& data) const {
  const std::string code = user_text::Trim(data.GetFieldString(GetFieldName()));
  if (code == custom::kMultipleTypes) return std::string(custom::kMultipleTypeName);
  return grid::CBrowseField::GetText(data);
}
