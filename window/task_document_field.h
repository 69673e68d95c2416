#pragma once
// The document column of the issue grids: its value is the kxguid of a
// document of the client file's document table (alias "SH"), chosen in a
// drop-down over that table whose first row, "None", clears it; in link
// mode the cell shows the document as a link that the user can follow.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "grid/browse_field.h"
#include "window/grid_colors.h"

struct DATA4;

class CKXTaskDocumentField : public grid::CBrowseField {
 public:
  // `documents` is the client file's document table (may be null); in link
  // mode the cell is drawn as a link that the grid follows.
  // The width is in characters (the grid's unit): 150 pixels.
  explicit CKXTaskDocumentField(DATA4* documents, bool linkMode = true, std::string caption = "Document",
                                int width = 25);

  // --- The grid's hooks ----------------------------------------------------
  std::string GetText(grid::CDataSet& data) const override;
  grid::SortKey GetSortKey(grid::CDataSet& data) const override;
  // While the grid orders its rows, each document is looked up once, with
  // the document table held still.
  void BeginOrdering() const override;
  void EndOrdering() const override;
  // A paint reads the document of every row in sight.
  std::shared_ptr<void> HoldReads() const override;
  grid::CellStyle GetCellStyle(grid::CDataSet& data, const grid::CBrowse& grid) const override;
  // Before the chooser opens: the None row and the documents, read again.
  void PrepareList(grid::CDataSet& data) override;
  void SetSortMode(int mode) { sortMode_ = mode; }

  static constexpr const char* kNoneText = "None";
  // The registered message the owner window receives when a link is clicked.
  static constexpr const char* kLinkClickedMessage = "KX_DLB_LINKCLICKED";
  static constexpr const char* kChooserTag = "t5";

  enum class LinkState { Normal, Hot, Pressed };
  // The link's text colour, and its cell background (none while normal).
  static grid_colors::ColorRef LinkColor(LinkState state);
  static std::optional<grid_colors::ColorRef> LinkBackground(LinkState state);
  // The hand cursor shows over a value of a real row (not the insert row,
  // record 0) that is not empty.
  static bool ShowsHandCursor(long record, std::string_view value);

  // One row of the chooser.
  struct Choice {
    std::string kxguid;  // empty for the None row
    std::string type;
    std::string schedule;
    std::string description;
    int icon = 0;  // the grid's icon id of the document's kind (0 for the None row)
    std::string Text() const;  // what the cell shows: "schedule description"
  };
  // The None row, then the live documents in the order of tag "t5" (record
  // order without it). The table is left where it stood.
  static std::vector<Choice> Choices(DATA4* documents);
  // The cell text of a value: the document's text, the value itself when no
  // document has it, empty for an empty value.
  static std::string DisplayText(DATA4* documents, std::string_view docid);

  // The sort key of a value: mode 1 sorts by the stored value; any other
  // mode by the locale sort key of the document's text (the value when it
  // has none).
  static std::string SortKey(DATA4* documents, std::string_view docid, int mode);

 private:
  DATA4* documents_;
  bool linkMode_;
  int sortMode_ = 0;
  // The sort key of each value met in the ordering under way (none outside one).
  mutable std::optional<std::unordered_map<std::string, std::string>> orderingKeys_;
  mutable std::shared_ptr<void> orderingHold_;
};
