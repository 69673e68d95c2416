#pragma once
// The View Columns dialog: the columns a view can show on the left
// ("&Available Fields:"), the view's columns in display order on the right
// ("&Selected Fields:"), both with multiple selection, and the buttons that
// move names across and up and down. It edits a column list text
// ("docid;id;subject;").

#include <string>
#include <string_view>
#include <vector>

namespace custom {

namespace view_columns {
inline constexpr std::string_view kTitle = "View Columns";
inline constexpr int kAvailableList = 1015;
inline constexpr int kSelectedList = 1016;
inline constexpr int kAddButton = 1284;
inline constexpr int kRemoveButton = 1018;
inline constexpr int kUpButton = 1019;
inline constexpr int kDownButton = 1020;
inline constexpr std::string_view kAvailableCaption = "&Available Fields:";
inline constexpr std::string_view kSelectedCaption = "&Selected Fields:";
inline constexpr std::string_view kAddCaption = "&>";
inline constexpr std::string_view kRemoveCaption = "&<";
inline constexpr std::string_view kUpCaption = "&Up";
inline constexpr std::string_view kDownCaption = "&Down";
// At most this many names move with one press of "&>" or "&<".
inline constexpr std::size_t kMoveLimit = 50;
}  // namespace view_columns

class CKXTaskViewEditColumns {
 public:
  struct ListItem {
    std::string name;
    bool selected = false;
  };
  using List = std::vector<ListItem>;

  // Fills the available list with the offered columns and moves the view's
  // columns, in their order, to the selected list. A key without a column
  // name shows as an empty name.
  explicit CKXTaskViewEditColumns(std::string_view columns);

  const List& Available() const { return available_; }
  const List& Selected() const { return selected_; }
  // The list control that has the focus (kAvailableList or kSelectedList).
  int Focus() const { return focus_; }

  // Selection changes made by the user (position beyond the list: ignored).
  void SetAvailableSelected(int position, bool selected);
  void SetSelectedSelected(int position, bool selected);

  // "&>" (and a double-click in the available list): the selected available
  // names, up to 50 in list order, go to the end of the selected list and are
  // selected there; the focus moves to the selected list.
  void OnAdd();
  // "&<" (and a double-click in the selected list): the same the other way.
  void OnRemove();
  // "&Up" / "&Down": the one selected name moves a place and stays selected.
  void OnUp();
  void OnDown();

  bool AddEnabled() const;
  bool RemoveEnabled() const;
  bool UpEnabled() const;
  bool DownEnabled() const;

  // The column list of the selected names, each key followed by ";". OK
  // takes it (empty is accepted here); Cancel keeps the opening text.
  std::string Text() const;
  void OnOK() { result_ = Text(); }
  const std::string& Result() const { return result_; }

 private:
  // The position of the one selected name of the selected list, or -1 when
  // none or several are selected.
  int SingleSelection() const;
  void Move(List& from, List& to, int focusTo);

  List available_;
  List selected_;
  int focus_ = view_columns::kAvailableList;
  std::string result_;
};

}  // namespace custom
