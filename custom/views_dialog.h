#pragma once
// The Issue Views dialog (Customize Views): every view of both blocks in a
// check list (checked: shown as a tab), with New, Edit, Copy, Delete and
// Defaults. It works on its own copies of the two blocks; only OK hands them
// to the host, Cancel drops them.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "custom/view_edit.h"
#include "host/settings_collection.h"
#include "platform/xml_document.h"

namespace custom {

namespace views_dialog {
inline constexpr std::string_view kTitle = "Issue Views";
inline constexpr int kViewList = 1007;
inline constexpr int kNewButton = 1284;
inline constexpr int kEditButton = 1285;
inline constexpr int kCopyButton = 1286;
inline constexpr int kDeleteButton = 1283;
inline constexpr int kDefaultsButton = 1287;
inline constexpr std::string_view kNewCaption = "&New...";
inline constexpr std::string_view kEditCaption = "&Edit...";
inline constexpr std::string_view kCopyCaption = "&Copy";
inline constexpr std::string_view kDeleteCaption = "&Delete";
inline constexpr std::string_view kDefaultsCaption = "De&faults";
// The list's context menu (1012) and its commands.
inline constexpr int kContextMenu = 1012;
inline constexpr int kNewCommand = 57503;
inline constexpr int kEditCommand = 32790;
inline constexpr int kCopyCommand = 32791;
inline constexpr int kDeleteCommand = 57156;
inline constexpr int kDefaultsCommand = 32823;
inline constexpr std::string_view kMenuNewCaption = "&New...";
inline constexpr std::string_view kMenuEditCaption = "&Edit...";
inline constexpr std::string_view kMenuCopyCaption = "&Copy...";
inline constexpr std::string_view kMenuDeleteCaption = "&Delete";
inline constexpr std::string_view kMenuDefaultsCaption = "D&efaults";
inline constexpr std::string_view kDeleteViewQuestion = "Are you sure you want to delete the view '%s'?";
inline constexpr std::string_view kDeleteSharedViewQuestion = "Are you sure you want to delete the shared view '%s'?";
inline constexpr std::string_view kRestoreDefaultsQuestion = "Are you sure you wish to restore the defaults?";
// Item data of a line: the view's element index, with this bit for a shared view.
inline constexpr unsigned long kSharedBit = 0x80000000UL;
}  // namespace views_dialog

// What the dialog needs from around it.
class IssueViewsHost {
 public:
  virtual ~IssueViewsHost() = default;
  // Shows the view editor; true when it closed with OK (its OnOK succeeded).
  virtual bool RunViewEditor(CKXTaskViewEdit& editor) = 0;
  // Hands a block to the host; false when it was refused (the user was told).
  virtual bool StoreBlock(bool shared, const platform::XmlDocument& block) = 0;
  // Applies a view's saved sort and grouping to its grid.
  virtual void ResetSortGrouping(int index, bool shared) = 0;
};

class CKXTaskViews {
 public:
  struct Line {
    std::string text;   // the view's name (its id when it has none)
    bool checked = false;
    unsigned long data = 0;  // element index | kSharedBit for a shared view
    int Index() const { return static_cast<int>(data & ~views_dialog::kSharedBit); }
    bool Shared() const { return (data & views_dialog::kSharedBit) != 0; }
  };
  struct ContextMenu {
    int defaultCommand = views_dialog::kNewCommand;
    bool lineCommandsEnabled = false;  // Edit, Copy, Delete
  };

  // Works on copies of the blocks as the host gave them.
  CKXTaskViews(const platform::XmlDocument& personalBlock, const platform::XmlDocument& sharedBlock,
               IssueViewsHost& host);

  const std::vector<Line>& Lines() const { return lines_; }
  // The selected line, or -1.
  int Selection() const { return selection_; }
  void Select(int line);
  // The user ticked or cleared a line's check box.
  void SetChecked(int line, bool checked);

  // Each answers false when the action did nothing for want of a selection
  // (the view beeps), else true (also when the user said No or cancelled).
  bool OnNew();
  bool OnEdit();
  bool OnCopy();
  bool OnDelete();
  bool OnDefaults();
  // A double-click: on a line Edit, on empty space (-1) New.
  bool OnDoubleClick(int line);
  // The context menu at a line (-1: empty space), which it selects or clears.
  ContextMenu OnContextMenu(int line);
  bool OnCommand(int command);

  // Writes the check marks and hands the blocks to the host (see the .cpp).
  // False when the host refused a block.
  bool OnOK();

  host::CXMLValueCollection& SharedViews() { return shared_; }
  host::CXMLValueCollection& PersonalViews() { return personal_; }
  bool DefaultsRestored() const { return defaultsRestored_; }

 private:
  void Refill();
  void SelectView(int index, bool shared);
  host::CXMLValueCollection& Block(bool shared) { return shared ? shared_ : personal_; }

  IssueViewsHost& host_;
  host::CXMLValueCollection personal_;
  host::CXMLValueCollection shared_;
  std::vector<Line> lines_;
  int selection_ = -1;
  bool defaultsRestored_ = false;
  std::map<int, unsigned long> edited_;  // line position -> item data of an edited view
};

}  // namespace custom
