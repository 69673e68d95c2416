#pragma once
// Hover texts and memo editing of the issue grids' text columns: the subject
// shows the description on hover (CBrowseFieldWithTooltip); the
// description and resolution show their own text and are edited in the
// host's memo editor (CTaskMemoField).

#include <optional>
#include <string>
#include <string_view>

#include "grid/browse_field.h"

struct DATA4;

class CBrowseFieldWithTooltip : public grid::CBrowseField {
 public:
  // How long the mouse must rest on a cell before its text shows.
  static constexpr long kHoverDelayMs = grid::kHoverDelayMs;

  // `referenceField` names the field whose text the balloon shows ("desc"
  // for the subject column); `richText` reduces rich text to plain text.
  explicit CBrowseFieldWithTooltip(std::string referenceField = "desc", bool richText = true,
                                   std::string fieldName = "subject", std::string caption = "Subject",
                                   grid::FieldKind kind = grid::FieldKind::Text, unsigned flags = 0, int width = 50)
      : grid::CBrowseField(std::move(fieldName), std::move(caption), kind, flags, width),
        referenceField_(std::move(referenceField)),
        richText_(richText) {}

  // The hover text of the cell (the view waits kHoverDelayMs before it asks).
  std::string GetTooltip(grid::CDataSet& data) const override;
  std::optional<std::string> GetHoverText(grid::CDataSet& data, long elapsedMs) const override;

  const std::string& ReferenceField() const { return referenceField_; }
  // The text of a hover that has lasted `elapsedMs` over a cell whose
  // reference text is `text`: nothing for an empty text or before the delay.
  std::optional<std::string> HoverText(std::string_view text, long elapsedMs) const;
  // The same, reading the reference field of the table's current record.
  std::optional<std::string> HoverText(DATA4* table, long elapsedMs) const;

 private:
  std::string referenceField_;
  bool richText_;
};

class CTaskMemoField : public CBrowseFieldWithTooltip {
 public:
  // A memo column shows its own text on hover.
  CTaskMemoField(std::string field, std::string caption, bool richText = true)
      : CBrowseFieldWithTooltip(field, richText, field, std::move(caption), grid::FieldKind::Memo, 0, 0),
        field_(field) {}
  // Memo columns show the first line of their text, reduced to plain text.
  std::string GetText(grid::CDataSet& data) const override;
  // Every line of the text, reduced to plain text (export, clipboard).
  std::string GetWholeText(grid::CDataSet& data) const override;

  // After the memo editor closed with a changed text: stamps the current
  // record for its field's part (kxdater for the assigning part, kxdated for
  // the creation part, and modifiedon) and writes it.
  void MemoChanged(DATA4* table) const;

 private:
  std::string field_;
};
