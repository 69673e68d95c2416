/*
 * Reads and writes a view's semicolon-separated strings: ParseColumnList splits and trims the
 * items, and ParseSortFields takes them two at a time as a key and a direction.
 */
#include "grid/sort_fields.h"

namespace grid {

namespace {

std::string Trimmed(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t\r\n");
  // A blank item becomes empty, which ParseColumnList then drops.
  if (start == std::string_view::npos) return {};
  std::size_t end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(start, end - start + 1));
}

}  // namespace

std::vector<std::string> ParseColumnList(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string item = Trimmed(text.substr(start, end - start));
    if (!item.empty()) out.push_back(item);
    // Stepping past the ';' means a trailing ';' ends the loop without adding an empty item.
    start = end + 1;
  }
  return out;
}

std::vector<SortField> ParseSortFields(std::string_view text) {
  std::vector<SortField> out;
  std::vector<std::string> parts = ParseColumnList(text);
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    SortField field;
    // Only ASCII A-Z are lower-cased, so "DueOn" becomes "dueon".
    for (char c : parts[i]) field.key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    // A key with no direction after it, as in "a;1;b", is ascending.
    field.descending = i + 1 < parts.size() && parts[i + 1] == "-1";
    out.push_back(std::move(field));
  }
  return out;
}

std::string SortFieldsText(const std::vector<SortField>& fields) {
  std::string text;
  for (const SortField& field : fields) text += field.key + (field.descending ? ";-1;" : ";1;");
  return text;
}

}  // namespace grid
