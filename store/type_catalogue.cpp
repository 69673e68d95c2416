/*
 * Walks the catalogue's type array in order and returns the first element whose id matches, all
 * comparisons going through SameId.
 */
#include "store/type_catalogue.h"

#include <cctype>

#include "store/text_trim.h"

namespace {

// Trims blanks and folds case byte by byte, so " Bug " matches "BUG" but "Bug2" does not.
bool SameId(std::string_view a, std::string_view b) {
  a = text::Trim(a);
  b = text::Trim(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

std::string FindIssueTypeElement(const host::CXMLValueCollection& catalogue, std::string_view code) {
  const int count = catalogue.GetArrayCount(kIssueTypesArray);
  for (int pos = 0; pos < count; ++pos) {
    std::string path = catalogue.GetArrayElement(kIssueTypesArray, pos);
    if (SameId(catalogue.GetValue(path + "/id"), code)) return path;
  }
  return {};
}
