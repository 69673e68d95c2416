#pragma once
// The four levels of the View Sort and View Grouping dialogs: each level is a
// field list ("None" and the column names) with an order list ("Ascending",
// "Descending"). A level is usable only below a level with a field, and a
// column chosen in one level is offered in no other. The two dialogs differ
// only in their title and in the value they edit (CKXTaskViewEditSort,
// CKXTaskViewEditGrouping).

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace custom {

namespace view_levels {
inline constexpr int kLevelCount = 4;
// Field lists 1013..1016 and order lists 1017..1020, top to bottom.
inline constexpr int kFirstFieldList = 1013;
inline constexpr int kFirstOrderList = 1017;
inline constexpr std::string_view kFieldsHeading = "Fields:";
inline constexpr std::string_view kOrderHeading = "Order:";
inline constexpr std::string_view kNone = "None";
inline constexpr std::string_view kAscending = "Ascending";
inline constexpr std::string_view kDescending = "Descending";
}  // namespace view_levels

class ViewLevelsEditor {
 public:
  struct Level {
    std::vector<std::string> fields;  // "None", then the columns no other level has chosen
    int field = 0;                    // position in `fields`; 0 is "None"
    bool descending = false;          // the order list: 0 Ascending, 1 Descending
    bool enabled = true;

    const std::string& FieldName() const { return fields.at(static_cast<std::size_t>(field)); }
  };

  // Loads `text` (a sort or grouping string) into the levels.
  explicit ViewLevelsEditor(std::string_view text);
  virtual ~ViewLevelsEditor() = default;

  const std::array<Level, view_levels::kLevelCount>& Levels() const { return levels_; }
  const Level& At(int level) const { return levels_.at(static_cast<std::size_t>(level)); }
  // The dialog's title.
  virtual std::string_view Title() const = 0;

  // A choice in a level's field list (by position in that list); ignored on a
  // disabled level or a position beyond the list.
  void SelectField(int level, int position);
  // Selects a field by its display name ("None" clears the level); false when
  // the level does not offer it.
  bool SelectFieldName(int level, std::string_view name);
  void SelectOrder(int level, bool descending);

  // Puts the pairs of a sort or grouping string into the levels, top first; a
  // fifth and later pair goes into the fourth level. Keys without a column
  // name leave their level on "None".
  void Load(std::string_view text);
  // The string of the levels: "key;1;" or "key;-1;" for each level with a field.
  std::string Text() const;
  // Refills each field list with "None" and the columns the other levels have
  // not chosen, and disables (and clears) every level below one on "None".
  void EnableCombos();

  // OK takes the levels' string; Cancel keeps the text the dialog opened with.
  void OnOK() { result_ = Text(); }
  const std::string& Result() const { return result_; }

 private:
  std::array<Level, view_levels::kLevelCount> levels_;
  std::array<std::string, view_levels::kLevelCount> chosen_;  // display names; empty: "None"
  std::string result_;
};

}  // namespace custom
