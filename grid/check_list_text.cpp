/*
 * Finds the separator for joining names and builds a closed check-box combo's text from the ticked
 * names.
 */
#include "grid/check_list_text.h"

#include <cstdlib>

namespace grid {

std::string ListSeparator() {
  const char* configured = std::getenv("PAPYREL_LIST_SEPARATOR");
  // An unset or empty variable gives ";".
  return configured && *configured ? std::string(configured) : std::string(";");
}

std::string CheckedItemsText(const std::vector<std::string>& checkedNames, std::string_view separator) {
  if (checkedNames.empty()) return kNoneChecked;
  std::string text;
  for (const std::string& name : checkedNames) {
    // The separator and a blank go between names but never before the first, so {"A","B"} with ";"
    // gives "A; B".
    if (!text.empty()) text.append(separator).append(" ");
    text += name;
  }
  return text;
}

}  // namespace grid
