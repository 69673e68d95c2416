/*
 * Builds the hover and cell texts of issue grid text columns from memo fields, and stamps a memo
 * after editing. Both HoverText overloads end in the string one, which gives nothing before the
 * delay or for an empty text. GetText and GetWholeText reduce the memo to plain text and drop
 * leading blanks; GetText keeps only the first line.
 */
#include "window/task_memo_field.h"

#include "edit/task_field_rules.h"
#include "grid/data_set.h"
#include "platform/rtf_reader.h"
#include "store/issue_record.h"
#include "store/rich_text.h"
#include "users/user_text.h"
#include "xbase/codebase/codebase.h"

std::optional<std::string> CBrowseFieldWithTooltip::HoverText(std::string_view text, long elapsedMs) const {
  if (text.empty() || elapsedMs < kHoverDelayMs) return std::nullopt;
  std::string shown(text);
  if (richText_) RtfToPlainText(shown);
  if (shown.empty()) return std::nullopt;
  return shown;
}

std::optional<std::string> CBrowseFieldWithTooltip::HoverText(DATA4* table, long elapsedMs) const {
  if (!table) return std::nullopt;
  return HoverText(GetIssueFieldText(table, referenceField_, false), elapsedMs);
}

void CTaskMemoField::MemoChanged(DATA4* table) const {
  if (!table) return;
  grid_rules::StampFieldChange(table, field_);
  d4flush(table);
  d4unlock(table);
}

std::string CBrowseFieldWithTooltip::GetTooltip(grid::CDataSet& data) const {
  // Passing the delay itself as the elapsed time makes the delay test pass, so only an empty text
  // gives an empty tooltip.
  return HoverText(data.GetFieldMemo(referenceField_), kHoverDelayMs).value_or(std::string());
}

std::optional<std::string> CBrowseFieldWithTooltip::GetHoverText(grid::CDataSet& data, long elapsedMs) const {
  return HoverText(data.GetFieldMemo(referenceField_), elapsedMs);
}

std::string CTaskMemoField::GetText(grid::CDataSet& data) const {
  std::string text = data.GetFieldMemo(field_);
  RtfToPlainText(text);
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return {};
  // Example: "  Fix login\r\nmore" gives start 2 and end 11, so the substring is the 9 characters
  // "Fix login".
  const std::size_t end = text.find_first_of("\r\n", start);
  return user_text::TrimRight(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

std::string CTaskMemoField::GetWholeText(grid::CDataSet& data) const {
  std::string text = data.GetFieldMemo(field_);
  RtfToPlainText(text);
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return {};
  return user_text::TrimRight(text.substr(start));
}
