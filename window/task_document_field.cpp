/*
 * Shows the docid column as document text resolved through the document table. DisplayText seeks
 * the value on tag "T1" and falls back to the trimmed value, and Choices walks tag "t5" to build
 * the chooser. Both save and restore the table's state, so a read leaves the current record where
 * it stood. Between BeginOrdering and EndOrdering, sort keys are cached per trimmed docid and the
 * table is held by an xbase::ReadBatch; outside an ordering, each GetSortKey looks the document up
 * again.
 */
#include "window/task_document_field.h"

#include "grid/data_set.h"
#include "store/issue_record.h"
#include "users/user_text.h"
#include "window/locale_sort_key.h"
#include "window/task_document_field_icons.h"
#include "xbase/codebase/codebase.h"

namespace {

// Reads the table's current record, including its icon id derived from the record's traits.
CKXTaskDocumentField::Choice ReadChoice(DATA4* documents) {
  return {GetIssueFieldText(documents, "kxguid"), GetIssueFieldText(documents, "type"),
          GetIssueFieldText(documents, "schedule"), GetIssueFieldText(documents, "sch_desc"),
          CKXDocumentHierarchyField::IconId(
              CKXDocumentHierarchyField::IconOf(CKXDocumentHierarchyField::TraitsOf(documents)))};
}

}  // namespace

std::string CKXTaskDocumentField::Choice::Text() const {
  if (kxguid.empty()) return kNoneText;
  // With schedule "WP1" and description "Cash" the text is "WP1 Cash"; if either is empty, the
  // other is shown alone with no space.
  if (schedule.empty() || description.empty()) return schedule + description;
  return schedule + " " + description;
}

grid_colors::ColorRef CKXTaskDocumentField::LinkColor(LinkState state) {
  switch (state) {
    case LinkState::Hot: return grid_colors::kLinkHot;
    case LinkState::Pressed: return grid_colors::kLinkPressed;
    case LinkState::Normal: break;
  }
  return grid_colors::kLink;
}

std::optional<grid_colors::ColorRef> CKXTaskDocumentField::LinkBackground(LinkState state) {
  if (state == LinkState::Normal) return std::nullopt;
  // When hot or pressed, the background uses the same colour as the text.
  return LinkColor(state);
}

bool CKXTaskDocumentField::ShowsHandCursor(long record, std::string_view value) {
  return record != 0 && !user_text::Trim(value).empty();
}

std::vector<CKXTaskDocumentField::Choice> CKXTaskDocumentField::Choices(DATA4* documents) {
  // The None row comes first even when there is no table.
  std::vector<Choice> choices{Choice{}};
  if (!documents) return choices;
  const auto saved = d4save_state(documents);
  d4tag_select(documents, d4tag(documents, kChooserTag));
  // The walk stops at the first non-success return or at end of file, and deleted records are
  // skipped.
  for (int rc = d4top(documents); rc == r4success && !d4eof(documents); rc = d4skip(documents, 1)) {
    if (!d4deleted(documents)) choices.push_back(ReadChoice(documents));
  }
  d4restore_state(documents, saved);
  return choices;
}

std::string CKXTaskDocumentField::DisplayText(DATA4* documents, std::string_view docid) {
  const std::string id = user_text::Trim(docid);
  if (id.empty()) return {};
  // Without a table or its "T1" tag the trimmed value is the text; a miss or a deleted record also
  // keeps it.
  if (!documents) return id;
  TAG4* tag = d4tag(documents, "T1");
  if (!tag) return id;
  const auto saved = d4save_state(documents);
  d4tag_select(documents, tag);
  std::string text = id;
  if (d4seek(documents, id.c_str()) == r4success && !d4deleted(documents)) text = ReadChoice(documents).Text();
  d4restore_state(documents, saved);
  return text;
}

std::string CKXTaskDocumentField::SortKey(DATA4* documents, std::string_view docid, int mode) {
  // Mode 1 keys on the value as passed, which is already trimmed when it comes from GetSortKey.
  if (mode == 1) return std::string(docid);
  return LocaleSortKey(DisplayText(documents, docid));
}

CKXTaskDocumentField::CKXTaskDocumentField(DATA4* documents, bool linkMode, std::string caption, int width)
    : grid::CBrowseField("docid", std::move(caption), grid::FieldKind::Combo, grid::kFieldSelectOnly, width),
      documents_(documents),
      linkMode_(linkMode) {}

std::string CKXTaskDocumentField::GetText(grid::CDataSet& data) const {
  return DisplayText(documents_, data.GetFieldString(GetFieldName()));
}

void CKXTaskDocumentField::BeginOrdering() const {
  orderingKeys_.emplace();
  // The cache is created empty; the hold keeps the table still until EndOrdering releases it.
  orderingHold_ = HoldReads();
}

void CKXTaskDocumentField::EndOrdering() const {
  orderingHold_.reset();
  orderingKeys_.reset();
}

std::shared_ptr<void> CKXTaskDocumentField::HoldReads() const {
  // No table means nothing to hold.
  return documents_ ? std::make_shared<xbase::ReadBatch>(documents_) : nullptr;
}

grid::SortKey CKXTaskDocumentField::GetSortKey(grid::CDataSet& data) const {
  const std::string docid = user_text::Trim(data.GetFieldString(GetFieldName()));
  // Outside an ordering the key is computed on every call.
  if (!orderingKeys_) return grid::SortKey{0, SortKey(documents_, docid, sortMode_)};
  auto found = orderingKeys_->find(docid);
  // A value is looked up only on its first sight in the ordering, so many rows with the same
  // document cost one lookup.
  if (found == orderingKeys_->end()) found = orderingKeys_->emplace(docid, SortKey(documents_, docid, sortMode_)).first;
  return grid::SortKey{0, found->second};
}

grid::CellStyle CKXTaskDocumentField::GetCellStyle(grid::CDataSet& data, const grid::CBrowse&) const {
  grid::CellStyle style;
  if (!linkMode_) return style;
  const std::string value = data.GetFieldString(GetFieldName());
  if (user_text::Trim(value).empty()) return style;
  style.link = true;
  style.underline = true;
  style.textColor = grid_colors::ToRgb(LinkColor(LinkState::Normal));
  // The insert row (record 0) gets the link look but no hand cursor.
  style.handCursor = ShowsHandCursor(data.GetCurrentRecord(), value);
  return style;
}

void CKXTaskDocumentField::PrepareList(grid::CDataSet&) {
  std::vector<grid::ComboItem> items;
  // The items are rebuilt from the table each time the chooser opens: kxguid as value, the choice
  // text as label, plus its icon.
  for (const Choice& c : Choices(documents_)) items.push_back({c.kxguid, c.Text(), c.icon});
  SetItems(std::move(items));
}
