#include "window/task_memo_field.h"

#include "edit/task_field_rules.h"
#include "platform/rtf_reader.h"
#include "store/issue_record.h"
#include "store/rich_text.h"
#include "xbase/codebase.h"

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
