#pragma once
// The View Filter dialog as a presentation model: the choices of each
// control (entries, item data, selection, enabled state), building the simple
// filter text from them, reading a simple text back into them, and the OK
// check of the composed filter with the engine's parser.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "custom/issue_types.h"

struct CODE4;

namespace custom {

// The dialog's controls.
enum class FilterControl {
  TextField,   // N/A, Subject, Description, Resolution
  Type,        // Any, None, the catalogue's names
  Priority,    // Any, Low, Normal, High
  Status,      // Any, the five statuses, their five negations
  Cleared,     // Any, Cleared, Not Cleared
  Document,    // Any, None, Current Document, the client file's documents
  CreatedBy,   // Any, Current User, the users
  AssignedTo,  // Any, Current User, every entry of the user list
  CompletedBy, // as Created By
  ClearedBy,   // as Created By
  TimeField,   // Any, the nine date-time fields
  TimeOperator // Before, Equal, After
};

// Item data of the first two entries of the user lists.
inline constexpr long kAnyItemData = 39148;
inline constexpr long kCurrentUserItemData = 39145;

// Messages of the OK check.
inline constexpr std::string_view kInvalidFilterFormat = "Invalid Filter: %s";
inline constexpr std::string_view kUndefinedError = "Undefined error";
inline constexpr std::string_view kApplicationTitle = "Papyrel";

struct ComboItem {
  std::string text;
  long data = 0;    // user lists: list position or one of the ids above
  std::string key;  // document picker: the row's key
};

struct ComboState {
  std::vector<ComboItem> items;
  int selection = 0;
  bool enabled = true;

  const ComboItem& Selected() const { return items.at(selection); }
  // Selects the first entry with this text (ignoring case); false, and the
  // selection unchanged, when none has it.
  bool SelectText(std::string_view text);
};

// One entry of the user list, as the assignee lists show it.
struct FilterUser {
  std::string id;
  std::string name;
};

// One document of the client file for the document picker.
struct FilterDocument {
  std::string key;   // the document's kxguid
  std::string text;  // what the picker shows
};

// What ParseSimpleFilter and BuildSimpleFilter need besides the choices.
class ViewFilterModel {
 public:
  // `types`: the catalogue in position order; `users`: the user list in list
  // order (groups "~*~|n", Everyone and None included); `documents`: the
  // client file's documents for the picker. `today` is the date the picker
  // shows when nothing sets it (an OLE day count).
  ViewFilterModel(std::vector<TypeListItem> types, std::vector<FilterUser> users,
                  std::vector<FilterDocument> documents, double today);

  ComboState& Combo(FilterControl control);
  const ComboState& Combo(FilterControl control) const;

  // The text-field value box (enabled only while a text field is chosen).
  const std::string& TextValue() const { return textValue_; }
  bool TextValueEnabled() const { return Combo(FilterControl::TextField).selection != 0; }
  void SetTextValue(std::string text) { textValue_ = std::move(text); }
  // Selection changes that enable or empty the dependent controls.
  void SelectTextField(int index);
  void SelectTimeField(int index);

  // The date picker (an OLE day count), enabled with the operator list only
  // while a time field is chosen.
  double Date() const { return date_; }
  void SetDate(double date) { date_ = date; }
  bool DateEnabled() const { return Combo(FilterControl::TimeField).selection != 0; }

  // The additional expression typed on the Filter tab.
  const std::string& Additional() const { return additional_; }
  void SetAdditional(std::string text) { additional_ = std::move(text); }

  // Sets every control from a stored filter: splits it into its simple and
  // additional parts and reads the simple part with ParseSimpleFilter.
  void Load(std::string_view storedFilter);
  // The filter to store: the simple text composed with the additional text.
  std::string StoredFilter() const;

  // The simple text of the current choices, terms joined by "&".
  std::string BuildSimpleFilter() const;
  // Sets the controls from a simple text; an empty text resets every control
  // to its first entry, empties the value box and shows `today`. Terms it does
  // not recognise are ignored.
  void ParseSimpleFilter(std::string_view simple);

  // The OK check: a non-empty filter must parse against the issue table (alias
  // "TS") of the environment. Returns the message to show ("Invalid Filter:
  // ...") when it does not, nullopt when the filter may be stored (also
  // without an environment or an open issue table, when it is stored
  // unchecked).
  static std::optional<std::string> ValidateFilter(CODE4* codeBase, std::string_view filter);

  // OK: composes the filter and checks it. A refused filter is shown in a
  // message box (exclamation icon, the application's title as caption) and
  // the dialog stays open (false); otherwise Result() holds the new filter.
  bool OnOK(CODE4* codeBase);
  // The filter the dialog closed with.
  const std::string& Result() const { return result_; }

 private:
  void Reset();
  std::string UserTerm(FilterControl control, std::string_view field, bool threeArgumentForm) const;
  void SelectUser(FilterControl control, std::string_view id);

  std::vector<TypeListItem> types_;
  std::vector<FilterUser> users_;
  std::vector<ComboState> combos_;
  std::string textValue_;
  std::string additional_;
  std::string result_;
  double date_ = 0;
  double today_ = 0;
};

// The user list of the task manager, as the filter lists need it; empty when
// no list has been built.
std::vector<FilterUser> CurrentFilterUsers();

}  // namespace custom
