#pragma once
// A row image: the values of one row, addressed by column number and by
// column name. A key made only of digits is a column number; any other key is
// a column name, compared without regard to case.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "store/variant_variable.h"

namespace VirtualRowset {

// Orders names without regard to (ASCII) case, and finds by string_view.
struct NoCaseLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

class RowImage {
 public:
  using ByNumberMap = std::map<int, VariantVariable::Variable>;
  using ByNameMap = std::map<std::string, VariantVariable::Variable, NoCaseLess>;

  // Sets the value under a key (column number or name, see above).
  void Set(std::string_view key, VariantVariable::Variable value);
  void SetAt(int column, VariantVariable::Variable value);
  void SetNamed(std::string_view name, VariantVariable::Variable value);

  // The value under a key; the shared empty value when there is none.
  const VariantVariable::Variable& Get(std::string_view key) const;
  const VariantVariable::Variable& GetAt(int column) const;
  const VariantVariable::Variable& GetNamed(std::string_view name) const;
  bool Has(std::string_view key) const;
  // Removes the value under a key; false when there was none.
  bool Remove(std::string_view key);

  const ByNumberMap& ByNumber() const { return byNumber_; }
  const ByNameMap& ByName() const { return byName_; }
  // The number of columns the row holds (by number or by name, whichever is more).
  int GetColumnCount() const;
  bool IsEmpty() const { return byNumber_.empty() && byName_.empty(); }
  void Clear();

  // True for a key made only of digits; `column` receives its number.
  static bool IsColumnNumber(std::string_view key, int& column);

 private:
  ByNumberMap byNumber_;
  ByNameMap byName_;
};

}  // namespace VirtualRowset
