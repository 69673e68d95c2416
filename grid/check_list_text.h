#pragma once
// What a closed check-box combo shows: the ticked entries' names joined by
// the list separator and a blank ("Review Note; Coaching Note"), or "None"
// when nothing is ticked.

#include <string>
#include <string_view>
#include <vector>

namespace grid {

inline constexpr const char* kNoneChecked = "None";

// The user's list separator. The C library's locales have none, so it is
// ";" unless the PAPYREL_LIST_SEPARATOR environment variable gives one.
std::string ListSeparator();
std::string CheckedItemsText(const std::vector<std::string>& checkedNames, std::string_view separator);

}  // namespace grid
