#pragma once
// What a new table is made of: its fields and the tags of its index.

#include <string>

namespace xbase {

struct FieldDef {
  std::string name;   // at most 10 characters
  char type = 'C';    // C N F L D M
  int length = 0;
  int decimals = 0;
};

struct TagDef {
  std::string name;
  std::string expression;
  std::string filter;
  bool unique = false;
  bool descending = false;
};

}  // namespace xbase
