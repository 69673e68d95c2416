/*
 * Keeps one row's values in two independent maps, by column number and by case-insensitive name;
 * Set, Get, Has and Remove choose the map through IsColumnNumber, so "3" reaches column 3 while
 * "Col" and "COL" share one named slot.
 */
#include "store/row_image.h"

#include <algorithm>
#include <charconv>

namespace VirtualRowset {
namespace {
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

// Folds only A-Z before comparing, so "Abc" and "aBC" are the same map key and "abc" sorts before
// "ABD"; every other byte compares by its char value.
bool NoCaseLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Lower(x) < Lower(y); });
}

bool RowImage::IsColumnNumber(std::string_view key, int& column) {
  if (key.empty() || !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  // A digit string too large for int fails here as out of range, so such a key is handled as a
  // name rather than a column number.
  const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), column);
  return ec == std::errc() && end == key.data() + key.size();
}

void RowImage::Set(std::string_view key, VariantVariable::Variable value) {
  int column = 0;
  if (IsColumnNumber(key, column)) {
    SetAt(column, std::move(value));
  } else {
    SetNamed(key, std::move(value));
  }
}

void RowImage::SetAt(int column, VariantVariable::Variable value) { byNumber_[column] = std::move(value); }

// Looks the name up first, so an existing entry keeps its stored spelling of the name and only its
// value changes.
void RowImage::SetNamed(std::string_view name, VariantVariable::Variable value) {
  auto it = byName_.find(name);
  if (it == byName_.end()) {
    byName_.emplace(std::string(name), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

const VariantVariable::Variable& RowImage::Get(std::string_view key) const {
  int column = 0;
  return IsColumnNumber(key, column) ? GetAt(column) : GetNamed(key);
}

const VariantVariable::Variable& RowImage::GetAt(int column) const {
  auto it = byNumber_.find(column);
  return it == byNumber_.end() ? VariantVariable::Variable::Empty() : it->second;
}

const VariantVariable::Variable& RowImage::GetNamed(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? VariantVariable::Variable::Empty() : it->second;
}

bool RowImage::Has(std::string_view key) const {
  int column = 0;
  if (IsColumnNumber(key, column)) return byNumber_.count(column) != 0;
  return byName_.find(key) != byName_.end();
}

bool RowImage::Remove(std::string_view key) {
  int column = 0;
  if (IsColumnNumber(key, column)) return byNumber_.erase(column) != 0;
  auto it = byName_.find(key);
  if (it == byName_.end()) return false;
  byName_.erase(it);
  return true;
}

// Takes the larger map, not the sum: three numbered and two named values give 3.
int RowImage::GetColumnCount() const {
  return static_cast<int>(std::max(byNumber_.size(), byName_.size()));
}

void RowImage::Clear() {
  byNumber_.clear();
  byName_.clear();
}

}  // namespace VirtualRowset
