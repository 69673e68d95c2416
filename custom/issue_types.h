#pragma once
// The issue type catalogue: the array "tasks/types" of the shared views block,
// each element holding "/id", "/name" and the type's flags, and the None
// type's flags under "tasks/typenone". Every lookup here works on a settings
// collection the caller wrapped around the block for one operation; the
// functions that reach the host frame themselves say so.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "host/settings_collection.h"
#include "store/type_catalogue.h"

namespace custom {

inline constexpr std::string_view kTypesArray = kIssueTypesArray;
inline constexpr std::string_view kTypeNonePath = "tasks/typenone";
inline constexpr std::string_view kTypeIdKey = "/id";
inline constexpr std::string_view kTypeNameKey = "/name";
inline constexpr std::string_view kRollForwardKey = "/rollforward";
inline constexpr std::string_view kArchiveKey = "/archive";
inline constexpr std::string_view kAllowChangeRollForwardKey = "/allowchangerollforward";
inline constexpr std::string_view kAllowChangeCleanupKey = "/allowchangecleanup";
inline constexpr std::string_view kAllowChangeKey = "/allowchange";  // older key, read only
inline constexpr std::string_view kReviewNoteKey = "/reviewnote";
// The type text of an issue that has several types (listed in its exinfo).
inline constexpr std::string_view kMultipleTypes = "--";
inline constexpr std::string_view kNoneTypeName = "None";
inline constexpr std::string_view kMultipleTypeName = "Multiple";

// The editor sections a type's layout shows or hides; the keys are "/show" +
// name + "New" or "Edit".
enum class TypeSection { Priority, CleanupRollForward, Document, Description, Resolution, Status, Calendar, Reminder };
inline constexpr int kTypeSectionCount = 8;
std::string_view TypeSectionName(TypeSection section);
// "/showPriorityNew", "/showPriorityEdit" ...
std::string TypeSectionKey(TypeSection section, bool forNewIssue);

// Path of the element with this element index: "tasks/types[12]".
std::string TypeElementPath(int elementIndex);

// Element index of the type whose "/id" equals `id` exactly (case matters),
// or -1.
int FindTypeIndex(const host::CXMLValueCollection& catalogue, std::string_view id);

// Path of the type whose "/id" equals `code` ignoring case and blanks around
// either; empty when none (FindIssueTypeElement).
std::string FindTypePath(const host::CXMLValueCollection& catalogue, std::string_view code);

// Name of the type whose "/id" equals `code` ignoring case; empty when none.
std::string FindTypeName(const host::CXMLValueCollection& catalogue, std::string_view code);

// Name of the type with that code in the host's shared views block, read
// through a fresh collection; empty when there is no host frame, no block or
// no such type.
std::string LookupTypeName(std::string_view code);

// Whether a user may change an issue's Roll Forward flag (`rollForward`) or
// its Retain on Cleanup flag, for the type with that id (ignoring case). True
// for an empty id or an id that no type has; otherwise the type's
// "/allowchangerollforward" or "/allowchangecleanup", else "/allowchange",
// else true.
bool CanChangeTypeFlag(const host::CXMLValueCollection& catalogue, std::string_view typeId, bool rollForward);
// The same on the host's shared views block; true when it is not available.
bool CanChangeTypeFlag(std::string_view typeId, int rollForwardSelector);

// One type's settings with every default applied.
struct TypeSettings {
  std::string id;    // empty for the None type
  std::string name;  // "None" for the None type
  bool rollForward = false;
  bool archive = false;
  bool allowChangeRollForward = true;
  bool allowChangeCleanup = true;
  bool reviewNote = false;
  std::array<bool, kTypeSectionCount> showNew{true, true, true, true, true, true, true, true};
  std::array<bool, kTypeSectionCount> showEdit{true, true, true, true, true, true, true, true};

  bool Shows(TypeSection s, bool forNewIssue) const {
    return (forNewIssue ? showNew : showEdit)[static_cast<int>(s)];
  }
};

// Reads the settings of the type with that id (ignoring case). A blank id or
// an id that no type has reads the None type's flags from "tasks/typenone".
TypeSettings ReadTypeSettings(const host::CXMLValueCollection& catalogue, std::string_view id);

// One catalogue entry as a combo box lists it: the element index is the
// item data, so TypeElementPath(elementIndex) reaches the type again.
struct TypeListItem {
  int elementIndex = -1;
  std::string id;
  std::string name;
};
// The catalogue in position order (the order every type list shows).
std::vector<TypeListItem> ListIssueTypes(const host::CXMLValueCollection& catalogue);

// Appends the default catalogue for the client file's country ("SA" gets
// eight types, any other text three) with only "/id" and "/name" set.
void WriteDefaultTypes(host::CXMLValueCollection& catalogue, std::string_view country);

// The type ids listed in an issue's exinfo text under "tasks/types", in array
// order; empty for an empty or unreadable text.
std::vector<std::string> GetChosenIssueTypes(std::string_view exinfo);

// `exinfo` with its "tasks/types" list replaced by `ids` (removed when `ids`
// is empty); whatever else it holds is kept. An unreadable text is replaced
// whole by the new list.
std::string SetChosenIssueTypes(std::string_view exinfo, const std::vector<std::string>& ids);

// Sort key of an issue's type text in a type column: blank sorts before
// "--", and "--" before every single type.
std::string TypeSortKey(std::string_view typeText);

}  // namespace custom
